import { Avatar } from '../../shared/Avatar';
import { useMediaSrc } from './media';

/** A user's (or a bot's) stored picture, loaded the way stored files must be, or the name's initial. */
export function MediaAvatar({ name, src, size }: { name: string; src?: string | null; size?: number }) {
  return <Avatar name={name} src={useMediaSrc(src)} size={size} />;
}
