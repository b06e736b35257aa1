import { MediaAvatar } from '../../core/session/MediaAvatar';
import { statusLabel } from './friendModel';

/** A user's picture, with a presence dot when `status` is given. */
export function FriendAvatar({ name, avatar, status, size = 32 }: { name: string; avatar: string | null; status?: string; size?: number }) {
  return (
    <span className="qn-friend-avatar">
      <MediaAvatar name={name} src={avatar} size={size} />
      {status !== undefined && (
        <span className={`qn-status-dot qn-status-${status}`} role="img" aria-label={statusLabel(status)} title={statusLabel(status)} />
      )}
    </span>
  );
}
