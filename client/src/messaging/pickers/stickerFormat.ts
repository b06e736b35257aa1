/** A sticker as a message's whole content: an image "[sticker:<name>](<url>)" or an emoji "[sticker:<emoji>:<name>]". */
export type ParsedSticker = { kind: 'image'; name: string; url: string } | { kind: 'emoji'; emoji: string; name: string };

export type StickerChoice =
  | { id: string; name: string; url: string; category: 'server' }
  | { id: string; emoji: string; name: string; category: string };

const IMAGE = /^\[sticker:([^\]]*)\]\(([^)]*)\)$/u;
// shortest emoji part, then the shortest name: the first ":" ends the emoji, the first "]" the name
const EMOJI = /^\[sticker:(.+?):(.+?)\]$/u;

export function parseSticker(content: string | null | undefined): ParsedSticker | null {
  if (!content) return null;
  const img = IMAGE.exec(content);
  if (img) return { kind: 'image', name: img[1]!, url: img[2]! };
  const em = EMOJI.exec(content);
  if (em) return { kind: 'emoji', emoji: em[1]!, name: em[2]! };
  return null;
}

/** The message text for a chosen sticker: the image form when it has a URL. */
export function stickerMessage(s: StickerChoice): string {
  if ('url' in s && s.url) return `[sticker:${s.name}](${s.url})`;
  return `[sticker:${'emoji' in s ? s.emoji : ''}:${s.name}]`;
}

/** Only a path of the service's uploads or an http(s) URL becomes an image. */
export function stickerImageUrl(url: string): string | null {
  if (url.startsWith('/uploads/')) return url;
  return /^https?:\/\/[^\s]+$/i.test(url) ? url : null;
}
