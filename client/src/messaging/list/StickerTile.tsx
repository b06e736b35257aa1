import { ServiceImage } from '../../core/session/ServiceImage';
import { stickerImageUrl, type ParsedSticker } from '../pickers/stickerFormat';

/** A sticker message: an 80 × 80 tile with the emoji or the picture. */
export function StickerTile({ sticker }: { sticker: ParsedSticker }) {
  if (sticker.kind === 'emoji') {
    return (
      <div className="qn-sticker-tile" role="img" aria-label={`Sticker ${sticker.name}`} title={sticker.name}>
        <span aria-hidden="true">{sticker.emoji}</span>
      </div>
    );
  }
  const src = stickerImageUrl(sticker.url);
  if (!src) return null;
  return (
    <div className="qn-sticker-tile" title={sticker.name}>
      <ServiceImage src={src} alt={`Sticker ${sticker.name}`} loading="lazy" />
    </div>
  );
}
