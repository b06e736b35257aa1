import type { Ids } from './ids.js';

export interface UploadRec {
  id: string;
  data: Buffer;
  content_type: string;
  expires_at: string | null;
}

/** Uploaded bytes by id; the file name in a URL is only shown, never used to find them. */
export type Uploads = Map<string, UploadRec>;

export const createUploads = (): Uploads => new Map();

export function storeUpload(
  state: { uploads: Uploads; ids: Ids },
  data: Buffer,
  contentType: string,
  expiresAt: string | null,
  id = state.ids.next(),
): UploadRec {
  const rec: UploadRec = { id, data, content_type: contentType, expires_at: expiresAt };
  state.uploads.set(rec.id, rec);
  return rec;
}

/** The upload while it lives. */
export function liveUpload(uploads: Uploads, id: string, now = Date.now()): UploadRec | undefined {
  const rec = uploads.get(id);
  return rec && !(rec.expires_at && Date.parse(rec.expires_at) <= now) ? rec : undefined;
}

/** A display name only: never a path; the stored bytes are keyed by id. */
export function cleanFilename(raw: string | undefined): string {
  const base = (raw ?? '').split(/[\\/]/).pop() ?? '';
  // eslint-disable-next-line no-control-regex
  const clean = base.replace(/[\u0000-\u001f\u007f]/g, '').trim().slice(0, 200);
  return clean && clean !== '.' && clean !== '..' ? clean : 'fichier';
}
