import { useId, useState } from 'react';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { X } from 'lucide-react';
import { errorText } from '../../core/session/client';
import { adminApi } from './adminApi';
import { adminKeys } from './adminKeys';
import { AUTOMOD_DEFAULTS, AUTOMOD_TEXTS, MAX_BLOCKED_WORDS, MAX_LINKS, MAX_MENTIONS, addWord, type AutoModConfig, type AutoModVariant } from './automodModel';
import { PermissionHint } from './PermissionHint';
import './admin.css';

/**
 * The AutoMod rules, edited locally and sent whole by one save; the settings dialog and the admin panel
 * show the same editor with their own wording.
 */
export function AutoModEditor({ serverId, variant }: { serverId: string; variant: AutoModVariant }) {
  const t = AUTOMOD_TEXTS[variant];
  const queryClient = useQueryClient();
  const loaded = useQuery({ queryKey: adminKeys.automod(serverId), queryFn: () => adminApi.automod(serverId), retry: false });
  const [draft, setDraft] = useState<AutoModConfig | null>(null);
  const [word, setWord] = useState('');
  const config = draft ?? loaded.data ?? AUTOMOD_DEFAULTS;
  const change = (patch: Partial<AutoModConfig>) => setDraft({ ...config, ...patch });
  const save = useMutation({
    mutationFn: (c: AutoModConfig) => adminApi.saveAutomod(serverId, c),
    onSuccess: () => {
      void queryClient.invalidateQueries({ queryKey: adminKeys.automod(serverId) });
      toast.success('AutoMod sauvegardé');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur sauvegarde')),
  });

  const add = () => {
    const r = addWord(config.blocked_words, word);
    if (r.kind === 'added') {
      change({ blocked_words: r.words });
      setWord('');
    } else if (r.kind === 'duplicate') {
      if (t.duplicate) toast.error(t.duplicate);
      else setWord('');
    } else if (r.kind === 'full') toast.error(t.full);
  };

  if (loaded.isPending) return <p>Chargement...</p>;
  if (loaded.isError)
    return variant === 'panel' ? <PermissionHint text="Impossible de charger AutoMod." /> : <p role="alert">{errorText(loaded.error, 'Impossible de charger AutoMod.')}</p>;

  return (
    <div className="qn-automod">
      <h2>{t.title}</h2>
      <Toggle label={t.enable} checked={config.enabled} onChange={(v) => change({ enabled: v })} />
      <fieldset className="qn-automod-words">
        <legend>{`Mots bloqués (${config.blocked_words.length}/${MAX_BLOCKED_WORDS})`}</legend>
        <div className="qn-admin-filters">
          <input
            type="text"
            aria-label="Mot à bloquer"
            placeholder="Ajouter un mot..."
            value={word}
            onChange={(e) => setWord(e.target.value)}
            onKeyDown={(e) => {
              if (e.key !== 'Enter') return;
              e.preventDefault();
              add();
            }}
          />
          <button type="button" className="qn-admin-button" onClick={add}>
            Ajouter
          </button>
        </div>
        {config.blocked_words.length > 0 && (
          <ul className="qn-automod-chips" aria-label="Mots bloqués">
            {config.blocked_words.map((w) => (
              <li key={w}>
                {w}
                <button type="button" aria-label={`Retirer ${w}`} onClick={() => change({ blocked_words: config.blocked_words.filter((x) => x !== w) })}>
                  <X size={12} aria-hidden="true" />
                </button>
              </li>
            ))}
          </ul>
        )}
      </fieldset>
      <Slider label="Mentions maximum par message" value={config.max_mentions} max={MAX_MENTIONS} shown={t.mentions(config.max_mentions)} onChange={(v) => change({ max_mentions: v })} />
      <Slider label="Liens maximum par message" value={config.max_links} max={MAX_LINKS} shown={t.links(config.max_links)} onChange={(v) => change({ max_links: v })} />
      <Toggle label="Anti-spam" checked={config.anti_spam} onChange={(v) => change({ anti_spam: v })} />
      <Toggle label="Anti-CAPS" checked={config.anti_caps} onChange={(v) => change({ anti_caps: v })} />
      <button type="button" className="qn-admin-button qn-admin-primary" disabled={save.isPending} onClick={() => save.mutate(config)}>
        {t.save}
      </button>
    </div>
  );
}

function Toggle({ label, checked, onChange }: { label: string; checked: boolean; onChange: (v: boolean) => void }) {
  return (
    <label className="qn-automod-toggle">
      <input type="checkbox" role="switch" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      <span>{label}</span>
    </label>
  );
}

function Slider({ label, value, max, shown, onChange }: { label: string; value: number; max: number; shown: string; onChange: (v: number) => void }) {
  const id = useId();
  return (
    <div className="qn-automod-slider">
      <span>
        <label htmlFor={id}>{label}</label> <output htmlFor={id}>{shown}</output>
      </span>
      <input id={id} type="range" min={0} max={max} step={1} value={value} aria-valuetext={shown} onChange={(e) => onChange(Number(e.target.value))} />
    </div>
  );
}
