import { useState } from 'react';
import { useNavigate } from 'react-router';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { usePresenceStore } from '../core/gateway/presenceStore';
import { ask } from '../shared/confirm';
import { ContextMenu, type ContextMenuEntry } from '../shared/ContextMenu';
import { useLongPress } from '../shared/useLongPress';
import { errorText } from '../core/session/client';
import { fetchMembers, serverCalls } from './serverApi';
import { serverKeys } from './queryKeys';
import type { Member } from './types';
import { memberGroups } from './memberGroups';
import { conversationCalls } from '../conversations';
import { insertMention } from '../messaging';
import { ServiceImage } from '../core/session/ServiceImage';

type Row = Member & { nickname?: string | null; custom_status?: string | null; activity_type?: string | null; activity_name?: string | null };

const STATUS_LABEL: Record<string, string> = { online: 'En ligne', idle: 'Absent', dnd: 'Ne pas déranger', offline: 'Hors ligne', invisible: 'Invisible' };
const ACTIVITY: Record<string, [string, string]> = {
  playing: ['Joue à', '🎮'],
  listening: ['Écoute', '🎵'],
  watching: ['Regarde', '📺'],
  streaming: ['Activité', '📡'],
};

function MemberRow({ m, status, isOwner, onMenu }: { m: Row; status: string; isOwner: boolean; onMenu: (m: Row, x: number, y: number) => void }) {
  const name = m.nickname || m.username;
  const press = useLongPress((x, y) => onMenu(m, x, y));
  const [label, icon] = m.activity_type ? (ACTIVITY[m.activity_type] ?? ['Activité', '🏆']) : ['', ''];
  return (
    <li
      className="qn-member"
      onContextMenu={(e) => {
        e.preventDefault();
        onMenu(m, e.clientX, e.clientY);
      }}
      {...press}
    >
      <span className="qn-member-avatar">{m.avatar ? <ServiceImage src={m.avatar} alt="" loading="lazy" /> : name.charAt(0).toUpperCase()}</span>
      <span className={`qn-status-dot qn-status-${status}`} role="img" aria-label={STATUS_LABEL[status] ?? 'Hors ligne'} />
      <span className="qn-member-name">
        {name}
        {isOwner && (
          <>
            <span aria-hidden="true"> 👑</span>
            <span className="qn-visually-hidden"> (propriétaire)</span>
          </>
        )}
      </span>
      {m.activity_type && m.activity_name ? (
        <small>
          {icon} {label} {m.activity_name}
        </small>
      ) : (
        m.custom_status && <small>{m.custom_status}</small>
      )}
    </li>
  );
}

export function MembersPanel({ serverId, ownerId, meId }: { serverId: string; ownerId: string; meId: string }) {
  const navigate = useNavigate();
  const qc = useQueryClient();
  const { data = [] } = useQuery({ queryKey: serverKeys.members(serverId), queryFn: () => fetchMembers(serverId), staleTime: 30_000, refetchInterval: 30_000 });
  const statuses = usePresenceStore((s) => s.statuses);
  const statusOf = (id: string) => statuses[id] ?? 'offline';
  const [query, setQuery] = useState('');
  const [menu, setMenu] = useState<{ m: Row; x: number; y: number } | null>(null);
  const groups = memberGroups(data as Row[], statusOf, query);

  const items = (m: Row): ContextMenuEntry[] => {
    const name = m.nickname || m.username;
    const list: ContextMenuEntry[] = [
      { label: 'Voir le profil', action: () => navigate(`/users/${m.user_id}`) },
      {
        label: 'Envoyer un message',
        action: () =>
          conversationCalls.openDm(m.user_id).then(
            (dm) => navigate(`/dms/${dm}`),
            () => toast.error("Impossible d'ouvrir la conversation"),
          ),
      },
      { label: 'Mentionner', action: () => insertMention(`@${name} `) },
      { separator: true },
      { label: "Copier l'ID", action: () => void navigator.clipboard?.writeText(m.user_id) },
    ];
    if (meId === ownerId && m.user_id !== meId)
      list.push(
        { separator: true },
        {
          label: 'Expulser',
          danger: true,
          action: () =>
            void ask({ message: `Expulser ${name} ?`, confirmLabel: 'Expulser', danger: true }).then((yes) => {
              if (!yes) return;
              serverCalls.kick(serverId, m.user_id).then(
                () => void qc.invalidateQueries({ queryKey: serverKeys.members(serverId) }),
                (err) => void toast.error(errorText(err, 'Erreur')),
              );
            }),
        },
      );
    return list;
  };

  const group = (title: string, list: Row[]) =>
    list.length > 0 && (
      <section aria-label={title}>
        <h3>{title}</h3>
        <ul>
          {list.map((m) => (
            <MemberRow key={m.user_id} m={m} status={statusOf(m.user_id)} isOwner={m.user_id === ownerId} onMenu={(mm, x, y) => setMenu({ m: mm, x, y })} />
          ))}
        </ul>
      </section>
    );

  return (
    <aside className="qn-side-panel qn-members" aria-label="Membres">
      <input type="search" aria-label="Rechercher un membre…" placeholder="Rechercher un membre…" value={query} onChange={(e) => setQuery(e.target.value)} />
      {group(`En ligne — ${groups.online.length}`, groups.online)}
      {group(`Hors ligne — ${groups.offline.length}`, groups.offline)}
      {query.trim() && groups.empty && <p>Aucun membre trouvé</p>}
      {menu && <ContextMenu x={menu.x} y={menu.y} items={items(menu.m)} onClose={() => setMenu(null)} label={`Actions pour ${menu.m.username}`} />}
    </aside>
  );
}
