// Stickers a server's members add, served to the members like server emojis.

export interface StickerRec {
  id: string;
  name: string;
  url: string;
  created_by: string;
  created_at: string;
}

/** server id -> stickers, oldest first */
export type Stickers = Map<string, StickerRec[]>;

export const createStickers = (): Stickers => new Map();

export const MAX_STICKERS = 60;
export const MAX_STICKER_BYTES = 512 * 1024;
export const MAX_STICKER_NAME = 50;

/** The picture type from the first bytes; the declared type is not trusted. */
export function stickerType(bytes: Buffer): 'image/png' | 'image/webp' | 'image/gif' | null {
  if (bytes.length >= 8 && bytes.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]))) return 'image/png';
  if (bytes.length >= 12 && bytes.toString('latin1', 0, 4) === 'RIFF' && bytes.toString('latin1', 8, 12) === 'WEBP') return 'image/webp';
  if (bytes.length >= 6 && /^GIF8[79]a$/.test(bytes.toString('latin1', 0, 6))) return 'image/gif';
  return null;
}

export const stickersOf = (stickers: Stickers, serverId: string): StickerRec[] => stickers.get(serverId) ?? [];

export const stickerView = (s: StickerRec) => ({ id: s.id, name: s.name, url: s.url });
