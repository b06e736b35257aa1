import { useMediaSrc } from '../core/session/media';
import { Avatar } from '../shared/Avatar';

/** A user's stored picture, fetched the way stored files must be in the desktop host. */
export function MediaAvatar({ name, src, size }: { name: string; src?: string | null; size?: number }) {
  return <Avatar name={name} src={useMediaSrc(src)} size={size} />;
}
