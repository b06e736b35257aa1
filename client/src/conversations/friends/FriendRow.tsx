import { useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { useDismiss } from '../../shared/useDismiss';
import { FriendAvatar } from './FriendAvatar';
import { statusLabel } from './friendModel';
import type { FriendEntry } from './friendsApi';

interface Props {
  friend: FriendEntry;
  status: string;
  onMessage: () => void;
  onRemove: () => void;
  onBlock: () => void;
}

export function FriendRow({ friend, status, onMessage, onRemove, onBlock }: Props) {
  const navigate = useNavigate();
  const [menuOpen, setMenuOpen] = useState(false);
  const menuRef = useRef<HTMLDivElement>(null);
  useDismiss(menuRef, () => setMenuOpen(false));
  const pick = (action: () => void) => () => {
    setMenuOpen(false);
    action();
  };
  return (
    <li className="qn-friend-row">
      <FriendAvatar name={friend.username} avatar={friend.avatar} status={status} />
      <span className="qn-friend-names">
        <span className="qn-friend-name">
          {friend.username}
          <span className="qn-friend-disc">#{friend.discriminator}</span>
        </span>
        <small>{friend.custom_status || statusLabel(status)}</small>
      </span>
      <span className="qn-friend-actions" ref={menuRef}>
        <button type="button" onClick={onMessage}>
          Envoyer un message
        </button>
        <button type="button" aria-label="Plus d'options" title="Plus d'options" aria-haspopup="menu" aria-expanded={menuOpen} onClick={() => setMenuOpen((o) => !o)}>
          ⋮
        </button>
        {menuOpen && (
          <div className="qn-friend-menu" role="menu">
            <button type="button" role="menuitem" onClick={pick(() => navigate(`/users/${friend.friend_id}`))}>
              Profil
            </button>
            <button type="button" role="menuitem" onClick={pick(onRemove)}>
              Supprimer
            </button>
            <button type="button" role="menuitem" className="qn-danger" onClick={pick(onBlock)}>
              Bloquer
            </button>
          </div>
        )}
      </span>
    </li>
  );
}
