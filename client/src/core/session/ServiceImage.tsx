import type { ImgHTMLAttributes } from 'react';
import { useMediaSrc } from './media';

/** An `<img>` whose file may be one the service stores (avatars, icons, custom emojis, uploads): see `useMediaSrc`. */
export function ServiceImage(props: Omit<ImgHTMLAttributes<HTMLImageElement>, 'src'> & { src: string | null | undefined }) {
  return <img {...props} src={useMediaSrc(props.src)} />;
}
