import { useEffect, useState } from 'react';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { Shield, Trash2, X } from 'lucide-react';
import client, { errorText } from '../../core/session/client';
import { CHANNEL_PERMISSIONS, toPermissionSet, toWire } from '../permissions';
import { serverKeys } from '../queryKeys';
import type { Channel } from '../types';
import { settingsApi, type OverrideRow } from './settingsApi';
import { channelBody, listColor, overrideState, setOverride, type ChannelForm, type OverrideSets, type OverrideState } from './settingsModel';
import './settings.css';

const TYPE_LABEL: Record<string, string> = {
  text: 'Textuel',
  announcement: 'Annonces',
  forum: 'Forum',
  voice: 'Vocal',
  video: 'Vidéo',
  stage: 'Scène',
};
const SLOWMODES: [number, string][] = [
  [0, 'Désactivé'],
  [5, '5 secondes'],
  [10, '10 secondes'],
  [15, '15 secondes'],
  [30, '30 secondes'],
  [60, '1 minute'],
  [120, '2 minutes'],
  [300, '5 minutes'],
  [600, '10 minutes'],
  [3600, '1 heure'],
];
const SORTS: [string, string][] = [
  ['latest_activity', 'Dernière activité'],
  ['creation_date', 'Date de création'],
  ['most_replies', 'Nombre de réponses'],
  ['most_reactions', 'Nombre de réactions'],
];

type ChannelRecord = Channel & { bitrate?: number; default_sort?: string; require_tag?: boolean };

export default function ChannelSettingsDialog({ channel, serverId, onClose }: { channel: ChannelRecord; serverId: string; onClose: () => void }) {
  const queryClient = useQueryClient();
  const [tab, setTab] = useState<'general' | 'perms' | 'advanced'>('general');
  const [confirming, setConfirming] = useState(false);
  const textLike = channel.type === 'text' || channel.type === 'announcement' || channel.type === 'forum';
  const [form, setForm] = useState<ChannelForm>({
    name: channel.name,
    is_nsfw: channel.is_nsfw === true,
    topic: channel.topic ?? '',
    slowmode_delay: channel.slowmode_delay ?? 0,
    user_limit: channel.user_limit ?? 0,
    bitrate: channel.bitrate ?? 64000,
    remove_password: false,
    new_password: '',
    is_auto_create: channel.is_auto_create === true,
    auto_create_name: channel.auto_create_name ?? '',
    default_sort: channel.default_sort ?? 'latest_activity',
    require_tag: channel.require_tag === true,
  });
  const set = <K extends keyof ChannelForm>(k: K, v: ChannelForm[K]) => setForm((f) => ({ ...f, [k]: v }));

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && onClose();
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  const done = (text: string) => () => {
    void queryClient.invalidateQueries({ queryKey: serverKeys.server(serverId) });
    toast.success(text);
    onClose();
  };
  const save = useMutation({
    mutationFn: () => settingsApi.saveChannel(serverId, channel.id, channelBody(channel.type, form)),
    onSuccess: done('Canal mis à jour'),
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  const remove = useMutation({
    mutationFn: () => settingsApi.deleteChannel(serverId, channel.id),
    onSuccess: done('Canal supprimé'),
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });

  return (
    <div className="qn-settings" role="dialog" aria-modal="true" aria-label={`#${channel.name}`}>
      <button type="button" className="qn-settings-close" aria-label="Fermer les paramètres" onClick={onClose}>
        <X size={20} aria-hidden="true" />
      </button>
      <nav className="qn-settings-tabs" aria-label={`#${channel.name}`}>
        <div className="qn-settings-section">
          <h3>{`#${channel.name}`}</h3>
          <small>{TYPE_LABEL[channel.type] ?? channel.type}</small>
          <div role="tablist" aria-orientation="vertical" aria-label={`Paramètres de #${channel.name}`}>
            {(
              [
                ['general', 'Général'],
                ['perms', 'Permissions'],
                ['advanced', 'Avancé'],
              ] as const
            ).map(([k, l]) => (
              <button key={k} type="button" role="tab" aria-selected={tab === k} onClick={() => setTab(k)}>
                {l}
              </button>
            ))}
          </div>
        </div>
      </nav>
      <section className="qn-settings-body" role="tabpanel">
        {tab === 'general' && (
          <div className="qn-settings-panel">
            <label className="qn-settings-field">
              <span>Nom du canal</span>
              <input type="text" maxLength={100} value={form.name} onChange={(e) => set('name', e.target.value)} />
            </label>
            {textLike && (
              <>
                <label className="qn-settings-field">
                  <span>{`${channel.type === 'forum' ? 'Description du forum' : 'Sujet du canal'} (${form.topic.length}/1024)`}</span>
                  <textarea maxLength={1024} value={form.topic} onChange={(e) => set('topic', e.target.value)} />
                </label>
                <label className="qn-settings-field">
                  <span>Mode lent</span>
                  <select value={form.slowmode_delay} onChange={(e) => set('slowmode_delay', Number(e.target.value))}>
                    {SLOWMODES.map(([v, l]) => (
                      <option key={v} value={v}>
                        {l}
                      </option>
                    ))}
                  </select>
                </label>
              </>
            )}
            {channel.type === 'forum' && (
              <>
                <label className="qn-settings-field">
                  <span>Tri par défaut</span>
                  <select value={form.default_sort} onChange={(e) => set('default_sort', e.target.value)}>
                    {SORTS.map(([v, l]) => (
                      <option key={v} value={v}>
                        {l}
                      </option>
                    ))}
                  </select>
                </label>
                <label className="qn-settings-switch">
                  <input type="checkbox" role="switch" checked={form.require_tag} onChange={(e) => set('require_tag', e.target.checked)} />
                  <span>
                    Exiger un tag<small>Les posts doivent avoir un tag pour être créés</small>
                  </span>
                </label>
                <ForumTags channelId={channel.id} />
              </>
            )}
            {!textLike && (
              <>
                <label className="qn-settings-field">
                  <span>{`Limite d'utilisateurs — ${form.user_limit > 0 ? form.user_limit : 'Illimité'}`}</span>
                  <input type="range" min={0} max={99} value={form.user_limit} onChange={(e) => set('user_limit', Number(e.target.value))} />
                </label>
                {channel.type !== 'stage' && (
                  <label className="qn-settings-field">
                    <span>{`Débit audio — ${form.bitrate / 1000} kbps`}</span>
                    <input type="range" min={8000} max={384000} step={8000} value={form.bitrate} onChange={(e) => set('bitrate', Number(e.target.value))} />
                    <small className="qn-settings-row">
                      <span className="qn-settings-grow">8 kbps</span>
                      <span>384 kbps</span>
                    </small>
                  </label>
                )}
                {channel.type === 'voice' && (
                  <>
                    <div className="qn-settings-field">
                      <span>Mot de passe vocal</span>
                      {channel.voice_password_hash && (
                        <label className="qn-settings-switch">
                          <input type="checkbox" checked={form.remove_password} onChange={(e) => set('remove_password', e.target.checked)} />
                          <span>Supprimer le mot de passe existant</span>
                        </label>
                      )}
                      {!form.remove_password && (
                        <input
                          type="password"
                          aria-label="Mot de passe vocal"
                          placeholder={channel.voice_password_hash ? 'Nouveau (vide = inchangé)' : 'Définir un mot de passe...'}
                          value={form.new_password}
                          onChange={(e) => set('new_password', e.target.value)}
                        />
                      )}
                    </div>
                    <label className="qn-settings-switch">
                      <input type="checkbox" role="switch" checked={form.is_auto_create} onChange={(e) => set('is_auto_create', e.target.checked)} />
                      <span>
                        Canal auto-create<small>Crée un vocal temporaire au join</small>
                      </span>
                    </label>
                    {form.is_auto_create && (
                      <input type="text" aria-label="Modèle de nom" placeholder="{username}'s Channel" value={form.auto_create_name} onChange={(e) => set('auto_create_name', e.target.value)} />
                    )}
                  </>
                )}
              </>
            )}
            <label className="qn-settings-switch">
              <input type="checkbox" role="switch" checked={form.is_nsfw} onChange={(e) => set('is_nsfw', e.target.checked)} />
              <span>
                Canal NSFW<small>Contenu réservé aux adultes</small>
              </span>
            </label>
          </div>
        )}
        {tab === 'perms' && <OverridesEditor channelId={channel.id} serverId={serverId} />}
        {tab === 'advanced' && (
          <div className="qn-settings-panel">
            <h3>Informations</h3>
            <p>{`ID : ${channel.id.slice(0, 18)}...`}</p>
            <p>{`Type : ${TYPE_LABEL[channel.type] ?? channel.type}`}</p>
            <p>{`Position : ${typeof channel.position === 'number' ? channel.position : 'N/A'}`}</p>
            {channel.type === 'announcement' && (
              <>
                <h3>Canal d'annonces</h3>
                <p>Les membres d'autres serveurs peuvent s'abonner à ce canal pour recevoir vos annonces directement dans leurs propres canaux.</p>
              </>
            )}
            {channel.type === 'stage' && (
              <>
                <h3>Canal Scène (Stage)</h3>
                <p>Fonctionne actuellement comme un canal vocal standard : tous les membres qui rejoignent peuvent parler librement.</p>
              </>
            )}
            <div className="qn-settings-block qn-settings-dangerzone">
              <h3>Zone dangereuse</h3>
              <button type="button" className="qn-settings-danger" onClick={() => setConfirming(true)}>
                <Trash2 size={14} aria-hidden="true" /> {`Supprimer le canal #${channel.name}`}
              </button>
              {confirming && (
                <div className="qn-settings-secret" role="alertdialog" aria-label={`Supprimer #${channel.name}`}>
                  <strong>{`Supprimer #${channel.name}`}</strong>
                  <p>Cette action est irréversible. Tous les messages seront perdus.</p>
                  <div className="qn-settings-row">
                    <button type="button" className="qn-settings-button" onClick={() => setConfirming(false)}>
                      Annuler
                    </button>
                    <button type="button" className="qn-settings-danger" disabled={remove.isPending} onClick={() => remove.mutate()}>
                      Supprimer
                    </button>
                  </div>
                </div>
              )}
            </div>
          </div>
        )}
        {tab !== 'perms' && (
          <footer className="qn-settings-row qn-settings-footer">
            <span className="qn-settings-grow" />
            <button type="button" className="qn-settings-button" onClick={onClose}>
              Annuler
            </button>
            {tab === 'general' && (
              <button type="button" className="qn-settings-primary" disabled={save.isPending} onClick={() => save.mutate()}>
                {save.isPending ? 'Enregistrement...' : 'Enregistrer'}
              </button>
            )}
          </footer>
        )}
      </section>
    </div>
  );
}

/** Forum tags: a failed add or removal puts the list back and says so. */
function ForumTags({ channelId }: { channelId: string }) {
  const [tags, setTags] = useState<string[]>([]);
  const [name, setName] = useState('');
  const queryClient = useQueryClient();
  useEffect(() => {
    let live = true;
    client
      .get(`/channels/${encodeURIComponent(channelId)}/tags`)
      .then(({ data }) => live && Array.isArray(data) && setTags(data.map((t: unknown) => (typeof t === 'string' ? t : String((t as { name?: unknown }).name ?? '')))))
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [channelId]);
  const refresh = () => queryClient.invalidateQueries({ queryKey: serverKeys.forumTags(channelId) });
  const add = () => {
    const tag = name.trim();
    if (!tag || tags.includes(tag)) return;
    const before = tags;
    setTags([...tags, tag]);
    setName('');
    client.post(`/channels/${encodeURIComponent(channelId)}/tags`, { name: tag }).then(
      () => void refresh(),
      () => {
        setTags(before);
        toast.error('Erreur');
      },
    );
  };
  const drop = (tag: string) => {
    const before = tags;
    setTags(tags.filter((t) => t !== tag));
    client.delete(`/channels/${encodeURIComponent(channelId)}/tags/${encodeURIComponent(tag)}`).then(
      () => void refresh(),
      () => {
        setTags(before);
        toast.error('Erreur');
      },
    );
  };
  return (
    <div className="qn-settings-field">
      <span>Tags du forum</span>
      <div className="qn-chips">
        {tags.map((t) => (
          <span key={t} className="qn-chip">
            {t}{' '}
            <button type="button" aria-label={`Retirer ${t}`} onClick={() => drop(t)}>
              <X size={10} aria-hidden="true" />
            </button>
          </span>
        ))}
      </div>
      <div className="qn-settings-row">
        <input type="text" aria-label="Nouveau tag" placeholder="Nouveau tag..." maxLength={20} value={name} onChange={(e) => setName(e.target.value)} onKeyDown={(e) => e.key === 'Enter' && add()} />
        <button type="button" className="qn-settings-button" aria-label="Ajouter le tag" onClick={add}>
          +
        </button>
      </div>
    </div>
  );
}

const STATE_BUTTONS: { state: OverrideState; label: string; mark: string }[] = [
  { state: 'inherit', label: 'Hérité', mark: '/' },
  { state: 'allow', label: 'Autorisé', mark: '✓' },
  { state: 'deny', label: 'Refusé', mark: '✕' },
];

function OverridesEditor({ channelId, serverId }: { channelId: string; serverId: string }) {
  const overrides = useQuery({ queryKey: serverKeys.channelPermissions(channelId), queryFn: () => settingsApi.overrides(channelId), staleTime: 30_000 });
  const roles = useQuery({ queryKey: serverKeys.roles(serverId), queryFn: () => settingsApi.roles(serverId) });
  const [selected, setSelected] = useState<{ id: string; type: string } | null>(null);
  const [sets, setSets] = useState<OverrideSets>({ allow: 0n, deny: 0n });
  const refetch = () => void overrides.refetch();
  const pick = (o: OverrideRow) => {
    setSelected({ id: String(o.target_id), type: o.target_type });
    setSets({ allow: toPermissionSet(o.allow ?? 0), deny: toPermissionSet(o.deny ?? 0) });
  };
  const save = useMutation({
    mutationFn: () => settingsApi.saveOverride(channelId, selected!.id, { target_type: selected!.type, allow: toWire(sets.allow), deny: toWire(sets.deny) }),
    onSuccess: () => {
      refetch();
      toast.success('Permissions sauvegardées');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  const remove = useMutation({
    mutationFn: () => settingsApi.deleteOverride(channelId, selected!.id),
    onSuccess: () => {
      refetch();
      setSelected(null);
      toast.success('Override supprimé');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });

  // Without the real list, "Ajouter" would overwrite an existing override with an empty one.
  if (overrides.isError)
    return (
      <div className="qn-settings-panel">
        <p role="alert">{errorText(overrides.error, 'Erreur de chargement')}</p>
        <button type="button" className="qn-settings-button" onClick={refetch}>
          Réessayer
        </button>
      </div>
    );
  const list = overrides.data ?? [];
  const roleById = new Map((roles.data ?? []).map((r) => [r.id, r]));
  const addable = [...(roles.data ?? [])].sort((a, b) => b.position - a.position).filter((r) => !list.some((o) => String(o.target_id) === r.id));
  const name = (id: string) => roleById.get(id)?.name ?? id.slice(0, 8);

  return (
    <div className="qn-settings-panel qn-roles-columns">
      <div className="qn-roles-list">
        <h3>Rôles / Membres</h3>
        <ul>
          {list.map((o) => {
            const role = o.target_type === 'role' ? roleById.get(String(o.target_id)) : undefined;
            return (
              <li key={o.target_id} role="option" aria-selected={selected?.id === String(o.target_id)} tabIndex={0} onClick={() => pick(o)} onKeyDown={(e) => e.key === 'Enter' && pick(o)}>
                {role ? <span className="qn-dot" style={{ background: listColor(role.color) }} /> : <Shield size={12} aria-hidden="true" />}
                <span>{name(String(o.target_id))}</span>
              </li>
            );
          })}
        </ul>
        {addable.length > 0 && overrides.isSuccess && (
          <>
            <h3>Ajouter</h3>
            <ul>
              {addable.map((r) => (
                <li
                  key={r.id}
                  role="option"
                  aria-selected={false}
                  tabIndex={0}
                  onClick={() => {
                    setSelected({ id: r.id, type: 'role' });
                    setSets({ allow: 0n, deny: 0n });
                    settingsApi.saveOverride(channelId, r.id, { target_type: 'role', allow: 0, deny: 0 }).then(refetch, () => {});
                  }}
                >
                  <span className="qn-dot" style={{ background: listColor(r.color) }} />
                  <span>{r.name}</span>
                </li>
              ))}
            </ul>
          </>
        )}
      </div>
      {!selected ? (
        <p className="qn-settings-empty">Sélectionne un rôle pour modifier ses permissions dans ce canal</p>
      ) : (
        <div className="qn-roles-editor">
          <header className="qn-settings-row">
            <strong className="qn-settings-grow">{name(selected.id)}</strong>
            <button type="button" className="qn-settings-primary" disabled={save.isPending} onClick={() => save.mutate()}>
              Sauvegarder
            </button>
            <button type="button" className="qn-settings-button" aria-label="Supprimer l'override" onClick={() => remove.mutate()}>
              <Trash2 size={14} aria-hidden="true" />
            </button>
          </header>
          <p className="qn-settings-row">
            <span>✓ Autorisé</span>
            <span>✕ Refusé</span>
            <span>/ Hérité</span>
          </p>
          <ul className="qn-settings-list">
            {CHANNEL_PERMISSIONS.map((p) => {
              const state = overrideState(sets, p.bit);
              return (
                <li key={p.key}>
                  <span className="qn-settings-grow">{p.label}</span>
                  <span role="radiogroup" aria-label={p.label} className="qn-override-states">
                    {STATE_BUTTONS.map((b) => (
                      <button
                        key={b.state}
                        type="button"
                        role="radio"
                        aria-checked={state === b.state}
                        aria-label={b.label}
                        className={`is-${b.state}`}
                        onClick={() => setSets(setOverride(sets, p.bit, b.state))}
                      >
                        {state === b.state && b.state !== 'inherit' ? b.mark : b.state === 'inherit' ? '/' : ''}
                      </button>
                    ))}
                  </span>
                </li>
              );
            })}
          </ul>
        </div>
      )}
    </div>
  );
}
