import { useDeferredValue, useState } from 'react';
import { useNavigate } from 'react-router';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { PinOff, X } from 'lucide-react';
import { simplifyNotificationText } from '../../core/notifications/notificationText';
import { errorText } from '../../core/session/client';
import { ask } from '../../shared/confirm';
import { shortDate } from '../../messaging';
import { MediaAvatar as Avatar } from '../../core/session/MediaAvatar';
import { groupCalls } from '../conversationApi';
import { conversationKeys } from '../queryKeys';
import { MAX_NAME, statusClass, type GroupInfo, type GroupMessage } from './groupModel';

type DateFmt = { time_format: string; date_format: string };

function PanelFrame({ title, onClose, closeLabel = 'Fermer', children }: { title: string; onClose: () => void; closeLabel?: string; children: React.ReactNode }) {
  return (
    <aside className="qn-gdm-panel" aria-label={title}>
      <header>
        <h2>{title}</h2>
        <button type="button" aria-label={closeLabel} title={closeLabel} onClick={onClose}>
          <X size={16} aria-hidden="true" />
        </button>
      </header>
      {children}
    </aside>
  );
}

const when = (m: GroupMessage, fmt: DateFmt) => {
  const d = new Date(m.created_at);
  return Number.isNaN(d.getTime()) ? '' : shortDate(d, fmt);
};

export function SearchPanel({ groupId, fmt, onOpen, onClose }: { groupId: string; fmt: DateFmt; onOpen: (id: string) => void; onClose: () => void }) {
  const [text, setText] = useState('');
  const [searched, setSearched] = useState('');
  const results = useQuery({
    queryKey: conversationKeys.groupSearch(groupId, searched),
    queryFn: () => groupCalls.search(groupId, searched),
    enabled: searched.length >= 2,
  });
  const run = () => {
    const q = text.trim();
    if (q.length >= 2) setSearched(q);
  };
  return (
    <PanelFrame title="Rechercher" closeLabel="Fermer la recherche" onClose={onClose}>
      <div className="qn-gdm-field">
        <input
          autoFocus
          type="search"
          aria-label="Rechercher dans ce groupe"
          placeholder="Rechercher dans ce groupe..."
          value={text}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => e.key === 'Enter' && run()}
        />
        <button type="button" onClick={run}>
          Rechercher
        </button>
      </div>
      {results.isFetching && <p className="qn-gdm-note">Recherche...</p>}
      {!results.isFetching && searched && results.data?.length === 0 && <p className="qn-gdm-note">Aucun résultat pour "{searched}"</p>}
      <ul className="qn-gdm-results">
        {(results.data ?? []).map((m) => (
          <li key={m.id}>
            <button type="button" onClick={() => onOpen(m.id)}>
              <strong>{m.author_username ?? m.sender_username}</strong> <span className="qn-gdm-note">{when(m, fmt)}</span>
              <span className="qn-gdm-result-text">{m.content ? simplifyNotificationText(m.content) : '📎 Pièce jointe'}</span>
            </button>
          </li>
        ))}
      </ul>
    </PanelFrame>
  );
}

export function PinsPanel({
  groupId,
  fmt,
  onOpen,
  onUnpin,
  onClose,
}: {
  groupId: string;
  fmt: DateFmt;
  onOpen: (id: string) => void;
  onUnpin: (id: string) => void;
  onClose: () => void;
}) {
  const pins = useQuery({ queryKey: conversationKeys.groupPins(groupId), queryFn: () => groupCalls.pins(groupId) });
  return (
    <PanelFrame title="Messages épinglés" onClose={onClose}>
      {pins.data?.length === 0 && (
        <div className="qn-gdm-note">
          <p>Aucun message épinglé.</p>
          <p>Utilisez l'épingle sur un message.</p>
        </div>
      )}
      <ul className="qn-gdm-results">
        {(pins.data ?? []).map((m) => (
          <li key={m.id} className="qn-gdm-pin">
            <button type="button" onClick={() => onOpen(m.id)}>
              <strong>{m.sender_username}</strong> <span className="qn-gdm-note">{when(m, fmt)}</span>
              <span className="qn-gdm-result-text">{m.content ? simplifyNotificationText(m.content) : '📎 Pièce jointe'}</span>
            </button>
            <button type="button" aria-label="Désépingler ce message" title="Désépingler ce message" onClick={() => onUnpin(m.id)}>
              <PinOff size={14} aria-hidden="true" />
            </button>
          </li>
        ))}
      </ul>
    </PanelFrame>
  );
}

export function SettingsPanel({ groupId, info, onClose }: { groupId: string; info: GroupInfo; onClose: () => void }) {
  const qc = useQueryClient();
  const navigate = useNavigate();
  const [name, setName] = useState('');
  const [search, setSearch] = useState('');
  const deferred = useDeferredValue(search.trim());
  const users = useQuery({
    queryKey: conversationKeys.usersToAdd(deferred),
    queryFn: () => groupCalls.findUsers(deferred),
    enabled: deferred.length >= 2,
  });
  const memberIds = new Set(info.members.map((m) => String(m.id)));
  const candidates = deferred.length >= 2 ? (users.data ?? []).filter((u) => !memberIds.has(String(u.id))).slice(0, 5) : [];

  const rename = () => {
    const next = name.trim();
    if (!next) return;
    groupCalls.rename(groupId, next).then(
      () => {
        toast.success(`Groupe renommé en "${next}"`);
        void qc.invalidateQueries({ queryKey: conversationKeys.group(groupId) });
        setName('');
      },
      () => toast.error('Impossible de renommer'),
    );
  };
  const add = (userId: string) =>
    groupCalls.addMember(groupId, userId).then(
      () => {
        toast.success('Membre ajouté');
        setSearch('');
        void qc.invalidateQueries({ queryKey: conversationKeys.group(groupId) });
        void qc.invalidateQueries({ queryKey: conversationKeys.dms() });
      },
      (err) => toast.error(errorText(err, "Impossible d'ajouter")),
    );
  const leave = async () => {
    const yes = await ask({
      title: 'Quitter le groupe',
      message: 'Tu ne pourras plus accéder aux messages de ce groupe sans y être réinvité.',
      confirmLabel: 'Quitter',
      cancelLabel: 'Annuler',
      danger: true,
    });
    if (!yes) return;
    groupCalls.leave(groupId).then(
      () => {
        toast.success('Groupe quitté');
        navigate('/');
      },
      () => toast.error('Impossible de quitter le groupe'),
    );
  };

  return (
    <PanelFrame title="Paramètres du groupe" onClose={onClose}>
      <section className="qn-gdm-section">
        <h3>Renommer le groupe</h3>
        <div className="qn-gdm-field">
          <input
            aria-label="Nouveau nom du groupe"
            placeholder={info.name}
            maxLength={MAX_NAME}
            value={name}
            onChange={(e) => setName(e.target.value)}
            onKeyDown={(e) => e.key === 'Enter' && rename()}
          />
          <button type="button" disabled={!name.trim()} onClick={rename}>
            Renommer
          </button>
        </div>
      </section>
      <section className="qn-gdm-section">
        <h3>Ajouter un membre</h3>
        <input
          type="search"
          aria-label="Rechercher un utilisateur"
          placeholder="Rechercher un utilisateur..."
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
        <ul className="qn-gdm-results">
          {candidates.map((u) => (
            <li key={u.id} className="qn-gdm-candidate">
              <span>
                {u.username}#{u.discriminator ?? '0000'}
              </span>
              <button type="button" aria-label={`Ajouter ${u.username}`} onClick={() => void add(String(u.id))}>
                Ajouter
              </button>
            </li>
          ))}
        </ul>
      </section>
      <section className="qn-gdm-section">
        <button type="button" className="qn-gdm-danger" onClick={() => void leave()}>
          Quitter le groupe
        </button>
      </section>
    </PanelFrame>
  );
}

export function MembersPanel({ info, meId, onClose }: { info: GroupInfo; meId: string; onClose: () => void }) {
  return (
    <PanelFrame title={`Membres (${info.members.length})`} onClose={onClose}>
      <ul className="qn-gdm-members">
        {info.members.map((m) => (
          <li key={m.id}>
            <span className="qn-gdm-member-avatar">
              <Avatar name={m.username} src={m.avatar} size={28} />
              <span className={`qn-status-dot qn-gdm-dot qn-status-${statusClass(m.status)}`} aria-hidden="true" />
            </span>
            <span>
              {m.username}
              {String(m.id) === meId && ' (moi)'}
            </span>
          </li>
        ))}
      </ul>
    </PanelFrame>
  );
}
