import { useState } from 'react';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { ChevronDown, ChevronRight, Trash2, UserMinus } from 'lucide-react';
import { errorText } from '../../core/session/client';
import { MediaAvatar as Avatar } from '../../core/session/MediaAvatar';
import {
  PERMISSIONS,
  PERMISSION_GROUPS,
  grantGroup,
  hasPermission,
  permissionCountLabel,
  revokeGroup,
  toPermissionSet,
  togglePermission,
  toWire,
  type PermissionSet,
} from '../permissions';
import { serverKeys } from '../queryKeys';
import { settingsApi, type RoleRow } from './settingsApi';
import { colorNumber, colorText, listColor, sanitizeTagName } from './settingsModel';

const NEW_COLOR = '#7289da';

interface Edit {
  name: string;
  color: string;
  permissions: PermissionSet;
  hoisted: boolean;
  mentionable: boolean;
}

const editOf = (r: RoleRow): Edit => ({
  name: r.name,
  color: colorText(r.color),
  permissions: toPermissionSet(r.permissions),
  hoisted: r.hoisted === true,
  mentionable: r.mentionable === true,
});

export function RolesTab({ serverId }: { serverId: string }) {
  const queryClient = useQueryClient();
  const roles = useQuery({ queryKey: serverKeys.roles(serverId), queryFn: () => settingsApi.roles(serverId) });
  const [newName, setNewName] = useState('');
  const [selected, setSelected] = useState<string | null>(null);
  const [edit, setEdit] = useState<Edit | null>(null);
  const [tab, setTab] = useState<'info' | 'perms' | 'members'>('info');
  const [confirming, setConfirming] = useState(false);
  const [folded, setFolded] = useState<Record<string, boolean>>({});
  const sorted = [...(roles.data ?? [])].sort((a, b) => b.position - a.position);
  const role = sorted.find((r) => r.id === selected) ?? null;
  const refresh = () => queryClient.invalidateQueries({ queryKey: serverKeys.roles(serverId) });

  const select = (r: RoleRow) => {
    setSelected(r.id);
    setEdit(editOf(r));
    setTab('info');
    setConfirming(false);
  };
  const create = useMutation({
    mutationFn: () => settingsApi.createRole(serverId, newName.trim()),
    onSuccess: (r) => {
      setNewName('');
      void refresh();
      select({ ...r, color: r.color ?? colorNumber(NEW_COLOR) });
    },
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  const save = useMutation({
    mutationFn: (e: Edit) =>
      settingsApi.saveRole(serverId, selected!, { name: e.name, color: colorNumber(e.color), permissions: toWire(e.permissions), hoisted: e.hoisted, mentionable: e.mentionable }),
    onSuccess: () => {
      void refresh();
      toast.success('Rôle sauvegardé');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  const remove = useMutation({
    mutationFn: () => settingsApi.deleteRole(serverId, selected!),
    onSuccess: () => {
      void refresh();
      setSelected(null);
      setEdit(null);
      toast.success('Rôle supprimé');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  const admin = edit ? hasPermission(edit.permissions, 0) : false;

  return (
    <div className="qn-settings-panel qn-roles">
      <h2>Rôles</h2>
      <div className="qn-roles-columns">
        <div className="qn-roles-list">
          <div className="qn-settings-row">
            <input
              type="text"
              aria-label="Nouveau rôle"
              placeholder="Nouveau rôle"
              value={newName}
              onChange={(e) => setNewName(e.target.value)}
              onKeyDown={(e) => e.key === 'Enter' && newName.trim() && create.mutate()}
            />
            <button type="button" className="qn-settings-button" disabled={!newName.trim() || create.isPending} onClick={() => create.mutate()}>
              Créer
            </button>
          </div>
          <ul role="listbox" aria-label="Rôles">
            {sorted.map((r) => (
              <li key={r.id} role="option" aria-selected={r.id === selected} tabIndex={0} onClick={() => select(r)} onKeyDown={(e) => e.key === 'Enter' && select(r)}>
                <span className="qn-dot" style={{ background: listColor(r.color) }} />
                <span className="qn-settings-grow">{r.name}</span>
                {r.hoisted && <small title="hoist">H</small>}
                {r.mentionable && <small title="mention">@</small>}
              </li>
            ))}
          </ul>
        </div>
        {!role || !edit ? (
          <div className="qn-settings-empty">
            <p>Sélectionne un rôle pour le modifier</p>
            <p>ou crée-en un nouveau à gauche</p>
          </div>
        ) : (
          <div className="qn-roles-editor">
            <header className="qn-settings-row">
              <span className="qn-dot" style={{ background: edit.color }} />
              <strong className="qn-settings-grow">
                {edit.name}
                {admin && <span className="qn-settings-badge"> ADMIN</span>}
              </strong>
              <small>{permissionCountLabel(edit.permissions)}</small>
              <button type="button" className="qn-settings-primary" disabled={save.isPending} onClick={() => save.mutate(edit)}>
                {save.isPending ? 'Sauvegarde...' : 'Sauvegarder'}
              </button>
              {!role.is_everyone && (
                <button type="button" className="qn-settings-button" aria-label="Supprimer le rôle" onClick={() => setConfirming(true)}>
                  <Trash2 size={14} aria-hidden="true" />
                </button>
              )}
            </header>
            {confirming && (
              <div className="qn-settings-secret" role="alertdialog" aria-label={`Supprimer « ${role.name} »`}>
                <strong>{`Supprimer « ${role.name} »`}</strong>
                <p>Ce rôle sera retiré de tous les membres. Cette action est irréversible.</p>
                <div className="qn-settings-row">
                  <button type="button" className="qn-settings-button" onClick={() => setConfirming(false)}>
                    Annuler
                  </button>
                  <button type="button" className="qn-settings-danger" onClick={() => remove.mutate()}>
                    Supprimer
                  </button>
                </div>
              </div>
            )}
            <div role="tablist" className="qn-settings-row">
              {(
                [
                  ['info', 'Informations'],
                  ['perms', 'Permissions'],
                  ['members', 'Membres'],
                ] as const
              ).map(([k, l]) => (
                <button key={k} type="button" role="tab" aria-selected={tab === k} onClick={() => setTab(k)}>
                  {l}
                </button>
              ))}
            </div>
            {tab === 'info' && (
              <div className="qn-settings-block">
                <label className="qn-settings-field">
                  <span>Nom du rôle</span>
                  <input type="text" value={edit.name} readOnly={role.is_everyone} onChange={(e) => setEdit({ ...edit, name: e.target.value })} />
                </label>
                <label className="qn-settings-field">
                  <span>Couleur</span>
                  <span className="qn-settings-row">
                    <input type="color" aria-label="Couleur" value={/^#[0-9a-f]{6}$/i.test(edit.color) ? edit.color : '#000000'} onChange={(e) => setEdit({ ...edit, color: e.target.value })} />
                    <input type="text" aria-label="Code couleur" placeholder="#7289da" value={edit.color} onChange={(e) => setEdit({ ...edit, color: e.target.value })} />
                  </span>
                </label>
                <h3>Options</h3>
                <label className="qn-settings-switch">
                  <input type="checkbox" role="switch" checked={edit.hoisted} onChange={(e) => setEdit({ ...edit, hoisted: e.target.checked })} />
                  <span>
                    Afficher séparément dans la liste<small>Les membres avec ce rôle apparaissent dans leur propre groupe (hoist)</small>
                  </span>
                </label>
                <label className="qn-settings-switch">
                  <input type="checkbox" role="switch" checked={edit.mentionable} onChange={(e) => setEdit({ ...edit, mentionable: e.target.checked })} />
                  <span>
                    Permettre @mention du rôle<small>Tout le monde peut mentionner ce rôle pour notifier ses membres</small>
                  </span>
                </label>
                <h3>Aperçu</h3>
                <div className="qn-settings-row">
                  <span className="qn-settings-icon">A</span>
                  <span>
                    <strong style={{ color: edit.color || '#dcddde' }}>{edit.name}</strong>
                    <br />
                    Exemple de message
                  </span>
                </div>
              </div>
            )}
            {tab === 'perms' && (
              <div className="qn-settings-block">
                {admin && (
                  <p className="qn-settings-notice">
                    <strong>Permission Administrateur active</strong> Ce rôle a toutes les permissions automatiquement
                  </p>
                )}
                {PERMISSION_GROUPS.map((g) => {
                  const perms = PERMISSIONS.filter((p) => p.bit >= g.bits[0] && p.bit <= g.bits[1]);
                  const locked = admin && g.key !== 'admin';
                  const granted = perms.filter((p) => hasPermission(edit.permissions, p.bit)).length;
                  const open = !folded[g.key];
                  const fold = () => setFolded({ ...folded, [g.key]: open });
                  return (
                    <section key={g.key} className="qn-perm-group">
                      <div className="qn-settings-row">
                        <span
                          role="button"
                          tabIndex={0}
                          aria-expanded={open}
                          className="qn-settings-grow qn-perm-head"
                          onClick={fold}
                          onKeyDown={(e) => {
                            if (e.key === 'Enter' || e.key === ' ') {
                              e.preventDefault();
                              fold();
                            }
                          }}
                        >
                          {open ? <ChevronDown size={14} aria-hidden="true" /> : <ChevronRight size={14} aria-hidden="true" />} {g.label} ({granted}/{perms.length})
                        </span>
                        {!locked && (
                          <>
                            <button type="button" title="Tout cocher dans cette catégorie" onClick={() => setEdit({ ...edit, permissions: grantGroup(edit.permissions, g.key) })}>
                              Tout
                            </button>
                            <button type="button" title="Tout décocher dans cette catégorie" onClick={() => setEdit({ ...edit, permissions: revokeGroup(edit.permissions, g.key) })}>
                              Aucun
                            </button>
                          </>
                        )}
                      </div>
                      {open &&
                        perms.map((p) => {
                          const on = hasPermission(edit.permissions, p.bit);
                          return (
                            <label key={p.key} className={`qn-settings-switch${locked && !on ? ' is-dimmed' : ''}`}>
                              <input
                                type="checkbox"
                                role="switch"
                                checked={locked || on}
                                disabled={locked}
                                onChange={() => setEdit({ ...edit, permissions: togglePermission(edit.permissions, p.bit) })}
                              />
                              <span>
                                {p.label}
                                <small>{p.description}</small>
                              </span>
                            </label>
                          );
                        })}
                    </section>
                  );
                })}
              </div>
            )}
            {tab === 'members' && <RoleMembers serverId={serverId} role={role} />}
          </div>
        )}
      </div>
    </div>
  );
}

function RoleMembers({ serverId, role }: { serverId: string; role: RoleRow }) {
  const { data = [] } = useQuery({
    queryKey: serverKeys.roleMembers(serverId, role.id),
    queryFn: () => settingsApi.roleMembers(serverId, role.id).catch(() => []),
  });
  return (
    <div className="qn-settings-block">
      <h3>{`Membres avec le rôle ${role.name} · ${data.length}`}</h3>
      {data.length === 0 ? (
        <p className="qn-settings-empty">Aucun membre avec ce rôle.</p>
      ) : (
        <ul className="qn-settings-list">
          {data.map((m) => (
            <li key={m.id}>
              <Avatar name={m.username} src={m.avatar} />
              <span className="qn-settings-grow">
                <strong>{m.nick || m.username}</strong>
                <small>{`${m.username}#${m.discriminator}`}</small>
              </span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

const PRESENCE: Record<string, [string, string]> = {
  online: ['#23a55a', 'En ligne'],
  idle: ['#f0b232', 'Absent'],
  dnd: ['#f23f43', 'Ne pas déranger'],
};

export function MembersTab({ serverId }: { serverId: string }) {
  const queryClient = useQueryClient();
  const [search, setSearch] = useState('');
  const [open, setOpen] = useState<string | null>(null);
  const members = useQuery({ queryKey: serverKeys.membersDetailed(serverId), queryFn: () => settingsApi.membersDetailed(serverId) });
  const roles = useQuery({ queryKey: serverKeys.roles(serverId), queryFn: () => settingsApi.roles(serverId) });
  const tags = useQuery({ queryKey: serverKeys.tags(serverId), queryFn: () => settingsApi.tags(serverId) });
  const refresh = () => queryClient.invalidateQueries({ queryKey: serverKeys.membersDetailed(serverId) });
  const onError = (e: unknown) => toast.error(errorText(e, 'Erreur'));
  const roleToggle = useMutation({ mutationFn: (a: { uid: string; id: string; give: boolean }) => settingsApi.memberRole(serverId, a.uid, a.id, a.give), onSuccess: () => void refresh(), onError });
  const tagToggle = useMutation({ mutationFn: (a: { uid: string; id: string; give: boolean }) => settingsApi.memberTag(serverId, a.uid, a.id, a.give), onSuccess: () => void refresh(), onError });
  const kick = useMutation({
    mutationFn: (uid: string) => settingsApi.kick(serverId, uid),
    onSuccess: () => {
      void refresh();
      toast.success('Membre expulsé');
    },
    onError,
  });
  const needle = search.toLowerCase();
  const shown = (members.data ?? []).filter((m) => m.username.toLowerCase().includes(needle));
  const assignable = [...(roles.data ?? [])].filter((r) => !r.is_everyone).sort((a, b) => b.position - a.position);

  return (
    <div className="qn-settings-panel">
      <h2>Membres</h2>
      <input type="search" aria-label="Rechercher un membre..." placeholder="Rechercher un membre..." value={search} onChange={(e) => setSearch(e.target.value)} />
      <p role="status">{`${shown.length} membre(s)`}</p>
      {members.isError && <p role="alert">{errorText(members.error, 'Erreur de chargement')}</p>}
      <ul className="qn-settings-list">
        {shown.map((m) => {
          const [dot, presence] = PRESENCE[m.status] ?? ['#80848e', 'Hors ligne'];
          const expanded = open === m.user_id;
          const toggle = () => setOpen(expanded ? null : m.user_id);
          return (
            <li key={m.user_id} className="qn-member-row">
              <div
                className="qn-settings-row"
                role="button"
                tabIndex={0}
                aria-expanded={expanded}
                onClick={toggle}
                onKeyDown={(e) => {
                  if (e.target !== e.currentTarget) return;
                  if (e.key === 'Enter' || e.key === ' ') {
                    e.preventDefault();
                    toggle();
                  }
                }}
              >
                <span className="qn-member-avatar">
                  <Avatar name={m.username} src={m.avatar} />
                  <span className="qn-presence" style={{ background: dot }} title={presence} aria-label={presence} />
                </span>
                <strong>{m.username}</strong>
                {m.is_owner && <span className="qn-settings-badge">Owner</span>}
                <span className="qn-chips qn-settings-grow">
                  {m.roles.map((r) => (
                    <span key={r.id} className="qn-chip" style={{ background: `${listColor(r.color)}30`, color: listColor(r.color) }}>
                      {r.name}
                    </span>
                  ))}
                  {m.tags.map((t) => (
                    <span key={t.id} className="qn-chip" style={{ border: `1px solid ${listColor(t.color)}` }}>{`[${t.name}]`}</span>
                  ))}
                </span>
                {!m.is_owner && (
                  <button
                    type="button"
                    aria-label={`Expulser ${m.username}`}
                    onClick={(e) => {
                      e.stopPropagation();
                      kick.mutate(m.user_id);
                    }}
                  >
                    <UserMinus size={14} aria-hidden="true" />
                  </button>
                )}
              </div>
              {expanded && (
                <div className="qn-settings-block">
                  <h3> Rôles</h3>
                  <div className="qn-chips">
                    {assignable.map((r) => {
                      const has = m.roles.some((x) => String(x.id) === r.id);
                      return (
                        <button key={r.id} type="button" aria-pressed={has} onClick={() => roleToggle.mutate({ uid: m.user_id, id: r.id, give: !has })}>
                          {r.name}
                        </button>
                      );
                    })}
                  </div>
                  {(tags.data ?? []).length > 0 && (
                    <>
                      <h3> Tags clan</h3>
                      <div className="qn-chips">
                        {tags.data!.map((t) => {
                          const has = m.tags.some((x) => String(x.id) === String(t.id));
                          return (
                            <button key={t.id} type="button" aria-pressed={has} onClick={() => tagToggle.mutate({ uid: m.user_id, id: String(t.id), give: !has })}>
                              {`[${t.name}]`}
                            </button>
                          );
                        })}
                      </div>
                    </>
                  )}
                </div>
              )}
            </li>
          );
        })}
      </ul>
    </div>
  );
}

export function TagsTab({ serverId }: { serverId: string }) {
  const queryClient = useQueryClient();
  const [name, setName] = useState('');
  const [color, setColor] = useState(NEW_COLOR);
  const tags = useQuery({ queryKey: serverKeys.tags(serverId), queryFn: () => settingsApi.tags(serverId) });
  const refresh = () => queryClient.invalidateQueries({ queryKey: serverKeys.tags(serverId) });
  const create = useMutation({
    mutationFn: () => settingsApi.createTag(serverId, name.trim(), colorNumber(color)),
    onSuccess: () => {
      void refresh();
      setName('');
      toast.success('Tag créé');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  const remove = useMutation({
    mutationFn: (id: string) => settingsApi.deleteTag(serverId, id),
    onSuccess: () => {
      void refresh();
      toast.success('Tag supprimé');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  return (
    <div className="qn-settings-panel">
      <h2>Marques de clan</h2>
      <p>Crée des tags personnalisés (ex. [ALPHA], [MOD]) que tu peux assigner aux membres. Ils apparaissent à côté du pseudo dans la liste des membres.</p>
      <div className="qn-settings-row">
        <input
          type="text"
          aria-label="Nom du tag"
          placeholder="NOM_DU_TAG"
          value={name}
          onChange={(e) => setName(sanitizeTagName(e.target.value))}
          onKeyDown={(e) => e.key === 'Enter' && name.trim() && create.mutate()}
        />
        <input type="color" aria-label="Couleur du tag" value={color} onChange={(e) => setColor(e.target.value)} />
        <button type="button" className="qn-settings-button" disabled={!name.trim() || create.isPending} onClick={() => create.mutate()}>
          {create.isPending ? 'Création...' : 'Créer'}
        </button>
      </div>
      {tags.isError ? (
        <p role="alert">{errorText(tags.error, 'Erreur de chargement')}</p>
      ) : tags.data && tags.data.length === 0 ? (
        <p className="qn-settings-empty">Aucun tag pour ce serveur. Crées-en un !</p>
      ) : (
        <ul className="qn-settings-list">
          {tags.data?.map((t) => (
            <li key={t.id}>
              <span className="qn-dot" style={{ background: listColor(t.color) }} />
              <strong className="qn-settings-grow">{`[${t.name}]`}</strong>
              <small>{`Créé le ${new Date(t.created_at).toLocaleDateString('fr-FR')}`}</small>
              <button type="button" aria-label={`Supprimer [${t.name}]`} onClick={() => remove.mutate(String(t.id))}>
                <Trash2 size={14} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      )}
      <p>Pour assigner des tags aux membres, va dans l'onglet Membres et clique sur un membre.</p>
    </div>
  );
}
