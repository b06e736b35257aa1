import type { ImgHTMLAttributes } from 'react';
import { useMediaSrc } from './media';

/** An `<img>` whose file may be one the service stores (custom emojis, uploads): see `useMediaSrc`. */
export function ServiceImage(props: ImgHTMLAttributes<HTMLImageElement> & { src: string }) {
  const src = useMediaSrc(props.src);
  return <img {...props} src={src} />;
}
