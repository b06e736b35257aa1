import { lazy, Suspense, useEffect, useMemo, useState } from 'react';
import { NavLink, useNavigate } from 'react-router';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { BellOff, Pencil, Users, X } from 'lucide-react';
import { registerHandlers } from '../core/gateway/dispatch';
import { usePresenceStore } from '../core/gateway/presenceStore';
import { useUnreadStore } from '../core/notifications/unreadStore';
import { MediaAvatar as Avatar } from '../core/session/MediaAvatar';
import { ContextMenu, type ContextMenuEntry } from '../shared/ContextMenu';
import { ask } from '../shared/confirm';
import { TypingDots } from '../shared/TypingDots';
import { countBadge } from '../shared/countBadge';
import { useLongPress } from '../shared/useLongPress';
import { useDraftsStore, useMessageStore } from '../messaging';
import { dmCalls, groupCalls } from './conversationApi';
import { entryName, entryStatus, relativeTime, secondLine, sections, unreadLabel, type ConversationEntry } from './dmModel';
import { conversationKeys } from './queryKeys';
import './ConversationList.css';

const NewGroupDialog = lazy(() => import('./groups/NewGroupDialog'));

const SKELETON_WIDTHS = ['70%', '45%', '60%', '52%'];
const GROUP_EVENTS = ['GROUP_DM_CREATE', 'GROUP_DM_RENAME', 'GROUP_DM_MEMBER_LEAVE', 'GROUP_DM_MEMBER_ADD', 'GROUP_DM_MEMBER_REMOVE'];

const rowPath = (e: ConversationEntry) => (e.is_group ? `/dms/groups/${encodeURIComponent(e.id)}` : `/dms/${encodeURIComponent(e.id)}`);

/** The minute clock the relative times follow. */
function useMinuteClock() {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const t = setInterval(() => setNow(Date.now()), 60_000);
    return () => clearInterval(t);
  }, []);
  return now;
}

function useSettingChange() {
  const qc = useQueryClient();
  return (id: string, patch: { muted: boolean } | { archived: boolean }, success?: string) =>
    dmCalls.settings(id, patch).then(
      () => {
        void qc.invalidateQueries({ queryKey: conversationKeys.dms() });
        if (success) toast.success(success);
      },
      () => toast.error('Erreur'),
    );
}

/** Direct and group conversations, in the navigation column when no server is selected. */
export function ConversationList() {
  const qc = useQueryClient();
  const [filter, setFilter] = useState('');
  const [archivedOpen, setArchivedOpen] = useState(false);
  const [menu, setMenu] = useState<{ x: number; y: number; entry: ConversationEntry } | null>(null);
  const [creating, setCreating] = useState(false);
  const now = useMinuteClock();
  const navigate = useNavigate();
  const change = useSettingChange();
  const query = useQuery({ queryKey: conversationKeys.dms(), queryFn: dmCalls.list, staleTime: 30_000 });

  useEffect(() => {
    const refetch = () => void qc.invalidateQueries({ queryKey: conversationKeys.dms() });
    return registerHandlers(Object.fromEntries(GROUP_EVENTS.map((t) => [t, refetch])));
  }, [qc]);

  const list = useMemo(() => query.data ?? [], [query.data]);
  const { groups, directs, archived } = useMemo(() => sections(list, filter), [list, filter]);
  const noMatch = filter.trim() !== '' && groups.length === 0 && directs.length === 0;

  const leaveGroup = async (e: ConversationEntry) => {
    const yes = await ask({ message: `Quitter le groupe "${entryName(e)}" ?`, confirmLabel: 'Quitter', danger: true });
    if (!yes) return;
    groupCalls.leave(e.id).then(
      () => {
        void qc.invalidateQueries({ queryKey: conversationKeys.dms() });
        navigate('/friends');
      },
      () => toast.error('Impossible de quitter le groupe'),
    );
  };

  const menuItems = (e: ConversationEntry): ContextMenuEntry[] => {
    const items: ContextMenuEntry[] = [
      { label: e.is_muted ? 'Réactiver les notifs' : 'Désactiver les notifs', action: () => void change(e.id, { muted: !e.is_muted }) },
    ];
    if (e.is_group) {
      items.push({ label: 'Quitter le groupe', action: () => void leaveGroup(e) });
      return items;
    }
    items.push({ label: 'Archiver la conversation', action: () => void change(e.id, { archived: true }) });
    if (e.other_user_id) {
      const uid = e.other_user_id;
      items.push({ label: 'Voir le profil', action: () => navigate(`/users/${encodeURIComponent(uid)}`) });
    }
    return items;
  };

  const row = (e: ConversationEntry) => (
    <ConversationRow key={e.id} entry={e} now={now} onMenu={(x, y) => setMenu({ x, y, entry: e })} />
  );

  return (
    <section className="qn-convs" aria-label="Messages directs">
      <header className="qn-convs-head">
        <h2>Messages directs</h2>
        <button type="button" className="qn-convs-new" title="Nouveau groupe" onClick={() => setCreating(true)}>
          <Users size={14} aria-hidden="true" /> Nouveau groupe
        </button>
      </header>
      <div className="qn-convs-filter">
        <input
          type="search"
          aria-label="Filtrer les conversations"
          placeholder="Filtrer les conversations…"
          value={filter}
          onChange={(ev) => setFilter(ev.target.value)}
        />
        {filter && (
          <button type="button" aria-label="Effacer le filtre" title="Effacer le filtre" onClick={() => setFilter('')}>
            <X size={14} aria-hidden="true" />
          </button>
        )}
      </div>
      {query.isLoading && !query.data ? (
        <div className="qn-convs-skeletons" aria-hidden="true">
          {SKELETON_WIDTHS.map((w) => (
            <div key={w} className="qn-convs-skeleton">
              <span className="qn-convs-skeleton-dot" />
              <span className="qn-convs-skeleton-bar" style={{ width: w }} />
            </div>
          ))}
        </div>
      ) : noMatch ? (
        <p className="qn-convs-empty">Aucune conversation trouvée</p>
      ) : (
        <>
          {groups.length > 0 && (
            <>
              <h3 className="qn-convs-label">Groupes</h3>
              <ul className="qn-convs-list">{groups.map(row)}</ul>
            </>
          )}
          {directs.length > 0 && (
            <>
              {groups.length > 0 && <h3 className="qn-convs-label">Directs</h3>}
              <ul className="qn-convs-list" aria-label="Conversations">
                {directs.map(row)}
              </ul>
            </>
          )}
        </>
      )}
      {archived.length > 0 && (
        <div className="qn-convs-archived">
          <button type="button" className="qn-convs-label qn-convs-toggle" aria-expanded={archivedOpen} onClick={() => setArchivedOpen((o) => !o)}>
            Archivées ({archived.length})
          </button>
          {archivedOpen && (
            <ul className="qn-convs-list">
              {archived.map((e) => (
                <li key={e.id} className="qn-convs-archived-row">
                  <NavLink to={rowPath(e)} className="qn-convs-archived-name">
                    {entryName(e)}
                  </NavLink>
                  <button type="button" onClick={() => void change(e.id, { archived: false }, 'Conversation désarchivée')}>
                    Désarchiver
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
      {creating && (
        <Suspense fallback={null}>
          <NewGroupDialog onClose={() => setCreating(false)} />
        </Suspense>
      )}
      {menu && <ContextMenu x={menu.x} y={menu.y} label={entryName(menu.entry)} items={menuItems(menu.entry)} onClose={() => setMenu(null)} />}
    </section>
  );
}

function ConversationRow({ entry, now, onMenu }: { entry: ConversationEntry; now: number; onMenu: (x: number, y: number) => void }) {
  const qc = useQueryClient();
  const statuses = usePresenceStore((s) => s.statuses);
  const unread = useUnreadStore((s) => s.counts[entry.id] ?? 0);
  const typing = useMessageStore((s) => !!s.typing[entry.id] && Object.keys(s.typing[entry.id]!).length > 0);
  const draft = useDraftsStore((s) => !!s.drafts[entry.id]);
  const press = useLongPress(onMenu);
  const status = entryStatus(entry, statuses);
  const name = entryName(entry);
  const at = entry.last_message_at ? new Date(entry.last_message_at) : null;

  const prefetch = () => {
    if (entry.is_group) return;
    void qc.prefetchQuery({ queryKey: conversationKeys.dmMessages(entry.id, null), queryFn: () => dmCalls.latest(entry.id), staleTime: 30_000 });
  };

  return (
    <li>
      <NavLink
        to={rowPath(entry)}
        className={({ isActive }) => `qn-conv-row${isActive ? ' qn-conv-active' : ''}${unread ? ' qn-conv-unread' : ''}`}
        onMouseEnter={prefetch}
        onContextMenu={(ev) => {
          ev.preventDefault();
          onMenu(ev.clientX, ev.clientY);
        }}
        {...press}
      >
        {({ isActive }) => (
          <>
            <span className="qn-conv-avatar">
              {entry.is_group ? (
                <span className="qn-conv-group-icon" aria-hidden="true">
                  <Users size={16} />
                </span>
              ) : (
                <>
                  <Avatar name={name} src={entry.avatar} size={32} />
                  <span className={`qn-status-dot qn-conv-dot qn-status-${status}`} aria-hidden="true" />
                </>
              )}
            </span>
            <span className="qn-conv-text">
              <span className="qn-conv-top">
                <span className="qn-conv-name">{name}</span>
                {at && !Number.isNaN(at.getTime()) && (
                  <time className="qn-conv-time" dateTime={entry.last_message_at!} title={at.toLocaleString('fr-FR')}>
                    {relativeTime(entry.last_message_at, now)}
                  </time>
                )}
              </span>
              <span className="qn-conv-second">{secondLine(entry, status)}</span>
            </span>
            {!isActive && (
              <span className="qn-conv-marks">
                {typing && (
                  <span role="img" aria-label="Quelqu'un écrit" title="Quelqu'un écrit">
                    <TypingDots />
                  </span>
                )}
                {draft && (
                  <span role="img" aria-label="Brouillon en attente" title="Brouillon en attente">
                    <Pencil size={12} aria-hidden="true" />
                  </span>
                )}
              </span>
            )}
            {entry.is_muted && !unread && (
              <span role="img" aria-label="Notifications désactivées" className="qn-conv-muted">
                <BellOff size={12} aria-hidden="true" />
              </span>
            )}
            {unread > 0 && (
              <span className="qn-conv-badge" role="status" aria-label={unreadLabel(unread)}>
                {countBadge(unread)}
              </span>
            )}
          </>
        )}
      </NavLink>
    </li>
  );
}
