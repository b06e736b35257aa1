import { useState, type RefObject } from 'react';
import { useNavigate } from 'react-router';
import toast from 'react-hot-toast';
import client from '../core/session/client';
import { useAuthStore, type User } from '../core/session/authStore';
import { usePresenceStore, type PresenceStatus } from '../core/gateway/presenceStore';
import { mediaBackground, useMediaSrc } from '../core/session/media';
import { MediaAvatar as Avatar } from '../core/session/MediaAvatar';
import { useDismiss } from '../shared/useDismiss';
import { cutCodePoints as cut } from '../settings/sections/accountModel';
import { STATUS_LABELS } from './userBarModel';
import './StatusPopover.css';

const STATUSES = ['online', 'idle', 'dnd', 'invisible'] as const;
const str = (v: unknown) => (typeof v === 'string' ? v : '');

async function copyId(id: string) {
  try {
    await navigator.clipboard.writeText(id);
    toast.success('ID copié !');
  } catch {
    toast.error('Copie impossible');
  }
}

function CustomStatusForm({ user, onDone }: { user: User; onDone: () => void }) {
  const [emoji, setEmoji] = useState(str(user.custom_status_emoji));
  const [text, setText] = useState(str(user.custom_status));
  const [sending, setSending] = useState(false);
  const save = async () => {
    const body = { custom_status: text.trim() || null, custom_status_emoji: emoji.trim() || null };
    setSending(true);
    try {
      await client.patch('/user/status', body);
      useAuthStore.getState().updateMe(body);
      toast.success('Statut mis à jour');
      onDone();
    } catch {
      toast.error('Erreur lors de la mise à jour');
    } finally {
      setSending(false);
    }
  };
  return (
    <form
      className="qn-sp-custom"
      onSubmit={(e) => {
        e.preventDefault();
        void save();
      }}
    >
      <span className="qn-sp-heading">Statut personnalisé</span>
      <div className="qn-sp-row">
        <input className="qn-sp-emoji" aria-label="Emoji du statut" placeholder="😊" value={emoji} onChange={(e) => setEmoji(cut(e.target.value, 2))} />
        <input aria-label="Statut personnalisé" placeholder="Ex : En réunion" value={text} onChange={(e) => setText(cut(e.target.value, 128))} />
      </div>
      <div className="qn-sp-row">
        <button type="submit" className="qn-sp-primary" disabled={sending}>
          {sending ? '...' : 'Sauvegarder'}
        </button>
      </div>
    </form>
  );
}

/** Opened from the user bar's name: status, custom status, ID and a way to the profile. */
export default function StatusPopover({ anchor, onClose }: { anchor: RefObject<HTMLElement | null>; onClose: () => void }) {
  const user = useAuthStore((s) => s.user);
  const navigate = useNavigate();
  const presence = usePresenceStore((s) => (user ? s.getStatus(user.id) : 'offline'));
  const banner = useMediaSrc(str(user?.banner) || null);
  useDismiss(anchor, onClose);
  if (!user) return null;
  const setStatus = async (status: PresenceStatus) => {
    try {
      await client.patch('/users/me', { status });
      useAuthStore.getState().updateMe({ status });
      usePresenceStore.getState().setStatus(user.id, status);
    } catch {
      toast.error('Impossible de changer le statut');
    }
  };
  const about = [str(user.custom_status_emoji), str(user.custom_status)].filter(Boolean).join(' ') || str(user.bio);
  return (
    <div className="qn-sp" role="dialog" aria-label="Statut">
      <div className="qn-sp-banner" style={mediaBackground(banner)} />
      <div className="qn-sp-body">
        <div className="qn-sp-row">
          <span className="qn-sp-avatar">
            <Avatar name={user.username} src={user.avatar} size={48} />
            <span className={`qn-status-dot qn-status-${presence}`} aria-hidden="true" />
          </span>
          <div className="qn-sp-grow">
            <strong>{user.username}</strong>
            <div className="qn-sp-muted" data-sensitive="blur">
              #{user.discriminator || '0000'}
            </div>
          </div>
          <button type="button" className="qn-sp-id" title="Copier l'ID" onClick={() => void copyId(user.id)}>
            ID
          </button>
        </div>
        {about && <p className="qn-sp-muted">{about}</p>}
        <div className="qn-sp-statuses" role="group" aria-label="Statut">
          {STATUSES.map((s) => (
            <button key={s} type="button" aria-pressed={user.status === s} onClick={() => void setStatus(s)}>
              <span className={`qn-status-dot qn-status-${s}`} aria-hidden="true" /> {STATUS_LABELS[s]}
            </button>
          ))}
        </div>
        <CustomStatusForm user={user} onDone={onClose} />
        <button
          type="button"
          className="qn-sp-profile"
          onClick={() => {
            onClose();
            navigate('/settings');
          }}
        >
          Profil
        </button>
      </div>
    </div>
  );
}
