import { useEffect, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { ArrowLeft, Bot, Copy, Trash2, Upload, X } from 'lucide-react';
import { errorText } from '../../core/session/client';
import { MediaAvatar as Avatar } from '../../core/session/MediaAvatar';
import { useNarrowWindow } from '../../shared/useNarrowWindow';
import { useCopied } from '../../shared/useCopied';
import { serverKeys } from '../queryKeys';
import { messageKeys } from '../../messaging';
import type { ServerDetail } from '../types';
import { MembersTab, RolesTab, TagsTab } from './RolesTabs';
import { AuditLogDialogTab } from '../admin/AuditLogDialogTab';
import { AutoModEditor } from '../admin/AutoModEditor';
import { EventsPanel } from '../admin/events/EventsPanel';
import { FeedsTab } from '../admin/feeds/FeedsTab';
import { StatsDialogTab } from '../admin/StatsDialogTab';
import { settingsApi } from './settingsApi';
import {
  AFK_DELAYS,
  afkLabel,
  bannerTooBig,
  boostCountLabel,
  boostProgress,
  canDeleteServer,
  generalBody,
  generalFormOf,
  sanitizeEmojiName,
  verificationBody,
  webhookUrl,
  type GeneralForm,
} from './settingsModel';
import { SERVER_CATEGORIES } from '../serverCategories';
import './settings.css';
import { ServiceImage } from '../../core/session/ServiceImage';

type TabKey = 'general' | 'roles' | 'members' | 'tags' | 'bans' | 'emojis' | 'bots' | 'webhooks' | 'rss' | 'events' | 'audit' | 'automod' | 'stats';

interface TabDef {
  key: TabKey;
  label: string;
  admin?: boolean;
}

const SECTIONS: { heading: string | null; tabs: TabDef[] }[] = [
  { heading: null, tabs: [{ key: 'general', label: 'Général' }] },
  {
    heading: 'Communauté',
    tabs: [
      { key: 'roles', label: 'Rôles' },
      { key: 'members', label: 'Membres' },
      { key: 'tags', label: 'Tags clan' },
      { key: 'bans', label: 'Bans', admin: true },
      { key: 'emojis', label: 'Emojis' },
      { key: 'bots', label: 'Bots' },
      { key: 'webhooks', label: 'Webhooks', admin: true },
      { key: 'rss', label: 'Flux RSS' },
    ],
  },
  {
    heading: 'Modération',
    tabs: [
      { key: 'events', label: 'Événements' },
      { key: 'audit', label: 'Audit Log', admin: true },
      { key: 'automod', label: 'AutoMod', admin: true },
      { key: 'stats', label: 'Statistiques', admin: true },
    ],
  },
];

interface Props {
  detail: ServerDetail;
  isAdmin: boolean;
  onClose: () => void;
}

/** The server's settings, full window: tab list on the left, the chosen tab on the right. */
export default function ServerSettingsDialog({ detail, isAdmin, onClose }: Props) {
  const server = detail.server;
  const narrow = useNarrowWindow();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const [tab, setTab] = useState<TabKey>('general');
  const [showList, setShowList] = useState(true);
  const [confirmName, setConfirmName] = useState('');

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && onClose();
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  const remove = useMutation({
    mutationFn: () => settingsApi.deleteServer(server.id),
    onSuccess: () => {
      void queryClient.invalidateQueries({ queryKey: serverKeys.servers() });
      toast.success('Serveur supprimé');
      onClose();
      navigate('/');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });

  const choose = (key: TabKey) => {
    setTab(key);
    setShowList(false);
  };
  const list = (
    <nav className="qn-settings-tabs" aria-label="Paramètres du serveur">
      {SECTIONS.map((section) => (
        <div key={section.heading ?? 'main'} className="qn-settings-section">
          {section.heading && <h3>{section.heading}</h3>}
          <div role="tablist" aria-orientation="vertical" aria-label={section.heading ?? 'Serveur'}>
            {section.tabs
              .filter((t) => !t.admin || isAdmin)
              .map((t) => (
                <button key={t.key} type="button" role="tab" aria-selected={tab === t.key} onClick={() => choose(t.key)}>
                  {t.label}
                </button>
              ))}
          </div>
        </div>
      ))}
      <button type="button" className="qn-settings-danger" disabled={!canDeleteServer(confirmName, server.name) || remove.isPending} onClick={() => remove.mutate()}>
        <Trash2 size={14} aria-hidden="true" /> Supprimer le serveur
      </button>
    </nav>
  );

  const body = (
    <section className="qn-settings-body" role="tabpanel">
      {narrow && (
        <button type="button" className="qn-settings-back" onClick={() => setShowList(true)}>
          <ArrowLeft size={16} aria-hidden="true" /> Retour
        </button>
      )}
      {tab === 'general' && <GeneralTab detail={detail} confirmName={confirmName} setConfirmName={setConfirmName} />}
      {tab === 'roles' && <RolesTab serverId={server.id} />}
      {tab === 'members' && <MembersTab serverId={server.id} />}
      {tab === 'tags' && <TagsTab serverId={server.id} />}
      {tab === 'bans' && <BansTab serverId={server.id} />}
      {tab === 'emojis' && <EmojisTab serverId={server.id} />}
      {tab === 'bots' && <BotsTab serverId={server.id} />}
      {tab === 'webhooks' && <WebhooksTab serverId={server.id} />}
      {tab === 'rss' && <FeedsTab serverId={server.id} />}
      {tab === 'events' && <EventsPanel serverId={server.id} />}
      {tab === 'audit' && <AuditLogDialogTab serverId={server.id} />}
      {tab === 'automod' && (
        <div className="qn-settings-panel">
          <AutoModEditor serverId={server.id} variant="dialog" />
        </div>
      )}
      {tab === 'stats' && <StatsDialogTab serverId={server.id} />}
    </section>
  );

  return (
    <div className="qn-settings" role="dialog" aria-modal="true" aria-label="Paramètres du serveur">
      <button type="button" className="qn-settings-close" aria-label="Fermer les paramètres" onClick={onClose}>
        <X size={20} aria-hidden="true" />
      </button>
      <h2 className="qn-visually-hidden">Paramètres du serveur</h2>
      {narrow ? (showList ? list : body) : (
        <>
          {list}
          {body}
        </>
      )}
    </div>
  );
}

function Field({ label, children }: { label: ReactNode; children: ReactNode }) {
  return (
    <label className="qn-settings-field">
      <span>{label}</span>
      {children}
    </label>
  );
}

function Switch({ checked, onChange, label, hint }: { checked: boolean; onChange: (v: boolean) => void; label: string; hint?: string }) {
  return (
    <label className="qn-settings-switch">
      <input type="checkbox" role="switch" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      <span>
        {label}
        {hint && <small>{hint}</small>}
      </span>
    </label>
  );
}

const CATEGORIES = [['', 'Aucune'] as const, ...SERVER_CATEGORIES];

function GeneralTab({ detail, confirmName, setConfirmName }: { detail: ServerDetail; confirmName: string; setConfirmName: (v: string) => void }) {
  const server = detail.server;
  const queryClient = useQueryClient();
  const [form, setForm] = useState<GeneralForm>(() => generalFormOf(server));
  const [iconPreview, setIconPreview] = useState<string | null>(null);
  const [verification, setVerification] = useState(server.verification_enabled === true);
  const [rules, setRules] = useState(typeof server.verification_rules === 'string' ? server.verification_rules : '');
  const set = <K extends keyof GeneralForm>(key: K, value: GeneralForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const { data: channels = [] } = useQuery({ queryKey: serverKeys.serverChannels(server.id), queryFn: () => settingsApi.channels(server.id) });
  const textChannels = channels.filter((c) => c.type === 'text' || c.type === 'announcement');
  const voiceChannels = channels.filter((c) => c.type === 'voice' || c.type === 'stage' || c.type === 'video');
  const refresh = (both = true) => {
    void queryClient.invalidateQueries({ queryKey: serverKeys.server(server.id) });
    if (both) void queryClient.invalidateQueries({ queryKey: serverKeys.servers() });
  };

  const save = useMutation({
    mutationFn: () => settingsApi.saveGeneral(server.id, generalBody(form)),
    onSuccess: () => {
      refresh();
      toast.success('Serveur mis à jour');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  const saveVerification = useMutation({
    mutationFn: () => settingsApi.saveVerification(server.id, verificationBody(verification, rules)),
    onSuccess: () => {
      refresh(false);
      toast.success('Vérification mise à jour');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  const icon = useMutation({
    mutationFn: (file: File) => settingsApi.uploadIcon(server.id, file),
    onSuccess: () => {
      refresh();
      toast.success('Icône mise à jour');
    },
    onError: (e) => {
      setIconPreview(null);
      toast.error(errorText(e, 'Erreur upload'));
    },
  });
  const banner = useMutation({
    mutationFn: (file: File) => settingsApi.uploadBanner(server.id, file),
    onSuccess: (r) => {
      set('banner', r.banner);
      refresh(false);
      toast.success('Bannière mise à jour');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur upload bannière')),
  });

  useEffect(() => () => {
    if (iconPreview) URL.revokeObjectURL(iconPreview);
  }, [iconPreview]);

  const boosts = boostProgress(detail.boost_count ?? 0);
  const iconSrc = iconPreview ?? server.icon;

  return (
    <div className="qn-settings-panel">
      <h2>Général</h2>
      <div className="qn-settings-block">
        <h3>Icône du serveur</h3>
        <div className="qn-settings-row">
          {iconSrc ? <ServiceImage src={iconSrc} alt="" className="qn-settings-icon" /> : <span className="qn-settings-icon">{server.name.charAt(0).toUpperCase()}</span>}
          <label className="qn-settings-button">
            <Upload size={14} aria-hidden="true" /> {icon.isPending ? 'Upload...' : "Changer l'icône"}
            <input
              type="file"
              accept="image/*"
              hidden
              onChange={(e) => {
                const file = e.target.files?.[0];
                e.target.value = '';
                if (!file) return;
                setIconPreview(URL.createObjectURL(file));
                icon.mutate(file);
              }}
            />
          </label>
          <small>PNG, JPG, GIF, WEBP · max 8 MB</small>
        </div>
      </div>
      <Field label="Nom du serveur">
        <input type="text" maxLength={100} value={form.name} onChange={(e) => set('name', e.target.value)} />
      </Field>
      <Field label="Description">
        <textarea maxLength={500} placeholder="Décrivez votre serveur..." value={form.description} onChange={(e) => set('description', e.target.value)} />
      </Field>
      <Field label={`Message de bienvenue (${form.welcome_message.length}/500)`}>
        <textarea
          maxLength={500}
          placeholder="Message affiché aux membres sur l'écran de bienvenue..."
          value={form.welcome_message}
          onChange={(e) => set('welcome_message', e.target.value)}
        />
      </Field>
      <div className="qn-settings-block">
        <h3>Bannière du serveur</h3>
        {form.banner && <ServiceImage src={form.banner} alt="" className="qn-settings-banner" />}
        <input type="text" aria-label="URL de la bannière" placeholder="https://... (URL de l'image)" value={form.banner} onChange={(e) => set('banner', e.target.value)} />
        <label className="qn-settings-button">
          <Upload size={14} aria-hidden="true" /> Uploader une image
          <input
            type="file"
            accept="image/*"
            hidden
            onChange={(e) => {
              const file = e.target.files?.[0];
              e.target.value = '';
              if (!file) return;
              if (bannerTooBig(file.size)) toast.error('Bannière max 2 MB');
              else banner.mutate(file);
            }}
          />
        </label>
        <small>URL ou upload · PNG, JPG, GIF · max 2 MB</small>
      </div>
      <Switch checked={form.is_public} onChange={(v) => set('is_public', v)} label="Serveur public" hint="Visible dans la liste des serveurs publics" />
      <Field label="Catégorie">
        <select value={form.server_category} onChange={(e) => set('server_category', e.target.value)}>
          {CATEGORIES.map(([v, l]) => (
            <option key={v} value={v}>
              {l}
            </option>
          ))}
        </select>
        <small>Utilisée pour le filtre de la page Découvrir (serveurs publics)</small>
      </Field>
      <div className="qn-settings-block">
        <h3>Canaux système</h3>
        <Field label="Canal système">
          <select value={form.system_channel_id} onChange={(e) => set('system_channel_id', e.target.value)}>
            <option value="">Aucun</option>
            {textChannels.map((c) => (
              <option key={c.id} value={c.id}>{`#${c.name}`}</option>
            ))}
          </select>
          <small>Messages de bienvenue et de boost de serveur</small>
        </Field>
        <Field label="Canal des règles">
          <select value={form.rules_channel_id} onChange={(e) => set('rules_channel_id', e.target.value)}>
            <option value="">Aucun</option>
            {textChannels.map((c) => (
              <option key={c.id} value={c.id}>{`#${c.name}`}</option>
            ))}
          </select>
          <small>Affiché sur l'écran de vérification des membres</small>
        </Field>
        <Field label="Canal AFK (inactif)">
          <select value={form.afk_channel_id} onChange={(e) => set('afk_channel_id', e.target.value)}>
            <option value="">Aucun</option>
            {voiceChannels.map((c) => (
              <option key={c.id} value={c.id}>{`🔊 ${c.name}`}</option>
            ))}
          </select>
        </Field>
        {form.afk_channel_id && (
          <Field label={`Délai AFK — ${afkLabel(form.afk_timeout)}`}>
            <select value={form.afk_timeout} onChange={(e) => set('afk_timeout', Number(e.target.value))}>
              {AFK_DELAYS.map((d) => (
                <option key={d} value={d}>
                  {afkLabel(d)}
                </option>
              ))}
            </select>
          </Field>
        )}
      </div>
      <div className="qn-settings-block">
        <h3>Modération</h3>
        <Field label="Filtre de contenu explicite">
          <select value={form.content_filter} onChange={(e) => set('content_filter', e.target.value)}>
            <option value="none">Désactivé</option>
            <option value="no_role">Membres sans rôles</option>
            <option value="all">Tous les membres</option>
          </select>
        </Field>
      </div>
      <Field label="Lien d'invitation personnalisé">
        <span className="qn-settings-prefixed">
          <span>quillnest/</span>
          <input
            type="text"
            maxLength={30}
            placeholder="mon-serveur"
            value={form.vanity_url}
            onChange={(e) => set('vanity_url', e.target.value.toLowerCase().replace(/[^a-z0-9-]/g, ''))}
          />
        </span>
        <small>Uniquement des lettres minuscules, chiffres et tirets</small>
      </Field>
      <div className="qn-settings-block qn-settings-boosts">
        <h3>⚡ Boosts du serveur</h3>
        <p>
          {boostCountLabel(detail.boost_count ?? 0)}
          {boosts.level > 0 && ` · Niveau ${boosts.level}`}
        </p>
        {boosts.next && (
          <>
            <div className="qn-settings-bar" role="progressbar" aria-valuenow={Math.round(boosts.next.percent)} aria-valuemin={0} aria-valuemax={100}>
              <span style={{ width: `${boosts.next.percent}%` }} />
            </div>
            <small>{boosts.next.line}</small>
          </>
        )}
        <button type="button" className="qn-settings-button" onClick={() => toast('Fonctionnalité bientôt disponible !')}>
          ⚡ Booster ce serveur
        </button>
      </div>
      <div className="qn-settings-block qn-settings-dangerzone">
        <h3>Zone de danger</h3>
        <Field label={`Tape le nom du serveur pour le supprimer : ${server.name}`}>
          <input type="text" placeholder={server.name} value={confirmName} onChange={(e) => setConfirmName(e.target.value)} />
        </Field>
      </div>
      <button type="button" className="qn-settings-primary" disabled={save.isPending} onClick={() => save.mutate()}>
        {save.isPending ? 'Sauvegarde...' : 'Sauvegarder les modifications'}
      </button>
      <div className="qn-settings-block">
        <h3>Vérification requise</h3>
        <Switch checked={verification} onChange={setVerification} label="Activer la vérification" hint="Les membres doivent accepter les règles avant d'accéder aux canaux" />
        {verification && (
          <Field label={`Règles du serveur (${rules.length}/2000)`}>
            <textarea maxLength={2000} placeholder="Écris les règles que les membres devront accepter..." value={rules} onChange={(e) => setRules(e.target.value)} />
          </Field>
        )}
        <button type="button" className="qn-settings-primary" disabled={saveVerification.isPending} onClick={() => saveVerification.mutate()}>
          {saveVerification.isPending ? 'Sauvegarde...' : 'Sauvegarder la vérification'}
        </button>
      </div>
    </div>
  );
}

/** A list's failure shows the service's text rather than the empty state. */
function LoadError({ error }: { error: unknown }) {
  return <p role="alert">{errorText(error, 'Erreur de chargement')}</p>;
}

function BansTab({ serverId }: { serverId: string }) {
  const queryClient = useQueryClient();
  const bans = useQuery({ queryKey: serverKeys.bans(serverId), queryFn: () => settingsApi.bans(serverId), staleTime: 30_000, retry: false });
  const unban = useMutation({
    mutationFn: (userId: string) => settingsApi.unban(serverId, userId),
    onSuccess: () => {
      void queryClient.invalidateQueries({ queryKey: serverKeys.bans(serverId) });
      toast.success('Membre débanni');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  return (
    <div className="qn-settings-panel">
      <h2>Bans</h2>
      {bans.isPending ? (
        <p>Chargement...</p>
      ) : bans.isError ? (
        <LoadError error={bans.error} />
      ) : bans.data.length === 0 ? (
        <p className="qn-settings-empty">
          <span aria-hidden="true">🔓</span> Aucun ban actif sur ce serveur.
        </p>
      ) : (
        <>
          <p>{`${bans.data.length} utilisateur(s) banni(s)`}</p>
          <ul className="qn-settings-list">
            {bans.data.map((b) => (
              <li key={b.user_id}>
                <Avatar name={b.username} src={b.avatar} />
                <span className="qn-settings-grow">
                  <strong>{`${b.username}#${b.discriminator}`}</strong>
                  {b.reason && <small>{`Raison : ${b.reason}`}</small>}
                  <small>{`Banni le ${new Date(b.banned_at).toLocaleDateString('fr-FR')}`}</small>
                </span>
                <button type="button" className="qn-settings-button" onClick={() => unban.mutate(b.user_id)}>
                  Débannir
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}

function EmojisTab({ serverId }: { serverId: string }) {
  const queryClient = useQueryClient();
  const [name, setName] = useState('');
  const emojis = useQuery({ queryKey: messageKeys.customEmojis(serverId), queryFn: () => settingsApi.emojis(serverId) });
  const refresh = () => queryClient.invalidateQueries({ queryKey: messageKeys.customEmojis(serverId) });
  const add = useMutation({
    mutationFn: (file: File) => settingsApi.addEmoji(serverId, name.trim(), file),
    onSuccess: () => {
      void refresh();
      setName('');
      toast.success('Emoji ajouté');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  const remove = useMutation({
    mutationFn: (id: string) => settingsApi.deleteEmoji(serverId, id),
    onSuccess: () => void refresh(),
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  return (
    <div className="qn-settings-panel">
      <h2>Emojis personnalisés</h2>
      <p>Ajoutez des emojis propres à votre serveur. Format : PNG/GIF · max 256 KB · nom alphanumérique.</p>
      <div className="qn-settings-row">
        <input type="text" aria-label="Nom de l'emoji" maxLength={32} placeholder="nom_emoji (alphanum + _)" value={name} onChange={(e) => setName(sanitizeEmojiName(e.target.value))} />
        <label className={`qn-settings-button${!name.trim() ? ' is-disabled' : ''}`}>
          {add.isPending ? 'Upload...' : 'Ajouter'}
          <input
            type="file"
            accept="image/png,image/gif"
            hidden
            disabled={!name.trim() || add.isPending}
            onChange={(e) => {
              const file = e.target.files?.[0];
              e.target.value = '';
              if (file) add.mutate(file);
            }}
          />
        </label>
      </div>
      {emojis.isError ? (
        <LoadError error={emojis.error} />
      ) : emojis.data && emojis.data.length === 0 ? (
        <p className="qn-settings-empty">Aucun emoji personnalisé pour ce serveur.</p>
      ) : (
        <ul className="qn-settings-grid">
          {emojis.data?.map((e) => (
            <li key={e.id}>
              <ServiceImage src={e.url} alt="" width={32} height={32} />
              <span>{`:${e.name}:`}</span>
              <button type="button" aria-label={`Supprimer :${e.name}:`} onClick={() => remove.mutate(e.id)}>
                <Trash2 size={14} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

/** A secret shown once, until "Fermer". */
function SecretNotice({ title, value, onClose }: { title: string; value: string; onClose: () => void }) {
  const [copied, copy] = useCopied();
  return (
    <div className="qn-settings-secret" role="status">
      <strong>{title}</strong>
      <code>{value}</code>
      <div className="qn-settings-row">
        <button
          type="button"
          className="qn-settings-button"
          onClick={() => void copy(value).then((ok) => ok || toast.error('Copie impossible'))}
        >
          <Copy size={14} aria-hidden="true" /> {copied ? 'Copié' : 'Copier'}
        </button>
        <button type="button" className="qn-settings-button" onClick={onClose}>
          Fermer
        </button>
      </div>
    </div>
  );
}

function BotsTab({ serverId }: { serverId: string }) {
  const queryClient = useQueryClient();
  const [name, setName] = useState('');
  const [secret, setSecret] = useState<{ name: string; token: string } | null>(null);
  const bots = useQuery({ queryKey: serverKeys.bots(serverId), queryFn: () => settingsApi.bots(serverId) });
  const refresh = () => queryClient.invalidateQueries({ queryKey: serverKeys.bots(serverId) });
  const create = useMutation({
    mutationFn: () => settingsApi.createBot(serverId, name.trim()),
    onSuccess: (r) => {
      setSecret({ name: r.name, token: r.token });
      setName('');
      void refresh();
      toast.success('Bot créé');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  const regenerate = useMutation({
    mutationFn: (b: { id: string; name: string }) => settingsApi.newBotToken(serverId, b.id).then((r) => ({ name: b.name, token: r.token })),
    onSuccess: (r) => {
      setSecret(r);
      toast.success('Token régénéré');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  const remove = useMutation({
    mutationFn: (id: string) => settingsApi.deleteBot(serverId, id),
    onSuccess: () => void refresh(),
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  return (
    <div className="qn-settings-panel">
      <h2>Bots du serveur</h2>
      <p>Créez des bots qui peuvent envoyer des messages via API.</p>
      <p>
        Endpoint : <code>POST /api/bot/messages</code> avec <code>Authorization: Bot &lt;token&gt;</code>
      </p>
      <div className="qn-settings-row">
        <input
          type="text"
          aria-label="Nom du bot"
          placeholder="Nom du bot"
          maxLength={32}
          value={name}
          onChange={(e) => setName(e.target.value)}
          onKeyDown={(e) => e.key === 'Enter' && name.trim() && create.mutate()}
        />
        <button type="button" className="qn-settings-button" disabled={!name.trim() || create.isPending} onClick={() => create.mutate()}>
          {create.isPending ? 'Création...' : 'Créer le bot'}
        </button>
      </div>
      {secret && <SecretNotice title={`⚠️ Token de ${secret.name} — Copiez-le maintenant !`} value={secret.token} onClose={() => setSecret(null)} />}
      {bots.isError ? (
        <LoadError error={bots.error} />
      ) : bots.data && bots.data.length === 0 ? (
        <p className="qn-settings-empty">Aucun bot sur ce serveur.</p>
      ) : (
        <ul className="qn-settings-list">
          {bots.data?.map((b) => (
            <li key={b.bot_user_id}>
              {b.avatar ? <Avatar name={b.name} src={b.avatar} /> : <Bot size={24} aria-hidden="true" />}
              <span className="qn-settings-grow">
                <strong>
                  {b.name} <span className="qn-settings-badge">BOT</span>
                </strong>
                <small>{`@${b.username}`}</small>
              </span>
              <button type="button" className="qn-settings-button" onClick={() => regenerate.mutate({ id: b.bot_user_id, name: b.name })}>
                Régénérer le token
              </button>
              <button type="button" className="qn-settings-button" onClick={() => remove.mutate(b.bot_user_id)}>
                Supprimer le bot
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function WebhooksTab({ serverId }: { serverId: string }) {
  const queryClient = useQueryClient();
  const [name, setName] = useState('');
  const [channelId, setChannelId] = useState('');
  const [secret, setSecret] = useState<{ name: string; url: string } | null>(null);
  const hooks = useQuery({ queryKey: serverKeys.webhooks(serverId), queryFn: () => settingsApi.webhooks(serverId), retry: false });
  const { data: channels = [] } = useQuery({ queryKey: serverKeys.serverChannels(serverId), queryFn: () => settingsApi.channels(serverId) });
  const textChannels = channels.filter((c) => c.type === 'text' || c.type === 'announcement');
  const refresh = () => queryClient.invalidateQueries({ queryKey: serverKeys.webhooks(serverId) });
  const create = useMutation({
    mutationFn: () => settingsApi.createWebhook(serverId, name.trim(), channelId),
    onSuccess: (r) => {
      setSecret({ name: r.name, url: webhookUrl(String(r.id), r.token) });
      setName('');
      setChannelId('');
      void refresh();
      toast.success('Webhook créé');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur création webhook')),
  });
  const remove = useMutation({
    mutationFn: (id: string) => settingsApi.deleteWebhook(serverId, id),
    onSuccess: () => {
      void refresh();
      toast.success('Webhook supprimé');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur suppression')),
  });
  return (
    <div className="qn-settings-panel">
      <h2>Webhooks</h2>
      <p>Les webhooks permettent à des services externes d'envoyer des messages dans un canal.</p>
      <div className="qn-settings-block">
        <h3>Nouveau webhook</h3>
        <input type="text" aria-label="Nom du webhook" placeholder="Nom du webhook" maxLength={80} value={name} onChange={(e) => setName(e.target.value)} />
        <select aria-label="Canal" value={channelId} onChange={(e) => setChannelId(e.target.value)}>
          <option value="">Sélectionner un canal</option>
          {textChannels.map((c) => (
            <option key={c.id} value={c.id}>{`#${c.name}`}</option>
          ))}
        </select>
        <button type="button" className="qn-settings-button" disabled={name.trim().length < 2 || !channelId || create.isPending} onClick={() => create.mutate()}>
          {create.isPending ? 'Création...' : 'Créer le webhook'}
        </button>
      </div>
      {secret && <SecretNotice title={`⚠️ URL de ${secret.name} — Copiez-la maintenant !`} value={secret.url} onClose={() => setSecret(null)} />}
      {hooks.isPending ? (
        <p>Chargement...</p>
      ) : hooks.isError ? (
        <LoadError error={hooks.error} />
      ) : hooks.data.length === 0 ? (
        <p className="qn-settings-empty">Aucun webhook sur ce serveur.</p>
      ) : (
        <ul className="qn-settings-list">
          {hooks.data.map((w) => (
            <li key={w.id}>
              {w.avatar ? <Avatar name={w.name} src={w.avatar} /> : <Bot size={24} aria-hidden="true" />}
              <span className="qn-settings-grow">
                <strong>{w.name}</strong>
                <small>{`#${channels.find((c) => c.id === String(w.channel_id))?.name ?? 'Inconnu'}`}</small>
                <code>{webhookUrl(String(w.id), w.token_preview)}</code>
              </span>
              <button type="button" className="qn-settings-button" aria-label={`Supprimer ${w.name}`} onClick={() => remove.mutate(String(w.id))}>
                <Trash2 size={14} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
