import { canSeeChannel } from './access.js';
import { isMember, type Community } from './community.js';
import { isParticipant, type Dms } from './dms.js';
import { isGroupMember, type Groups } from './groups.js';
import { unguessableId } from './ids.js';

export interface UploadRec {
  id: string;
  data: Buffer;
  content_type: string;
  expires_at: string | null;
  /** whoever may see one of these channels may fetch the file (a forward adds its target) */
  channels: Set<string>;
  /** members of these servers may fetch it (server emojis) */
  servers: Set<string>;
  /** any signed-in user may fetch it (profile pictures and banners) */
  anyone?: boolean;
}

/** Uploaded bytes by id; the file name in a URL is only shown, never used to find them. */
export type Uploads = Map<string, UploadRec>;

export const createUploads = (): Uploads => new Map();

export function storeUpload(
  uploads: Uploads,
  data: Buffer,
  contentType: string,
  expiresAt: string | null,
  audience: { channel?: string; server?: string; anyone?: boolean },
): UploadRec {
  const rec: UploadRec = {
    id: unguessableId(),
    data,
    content_type: contentType,
    expires_at: expiresAt,
    channels: new Set(audience.channel ? [audience.channel] : []),
    servers: new Set(audience.server ? [audience.server] : []),
    ...(audience.anyone ? { anyone: true } : {}),
  };
  uploads.set(rec.id, rec);
  return rec;
}

/** The upload an attachment URL of this service points to, if any. */
export function uploadOfUrl(uploads: Uploads, url: string): UploadRec | undefined {
  const m = /^\/uploads\/([^/]+)\//.exec(url);
  return m ? uploads.get(m[1]!) : undefined;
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

/** A file goes to those who may see where it was posted (a direct conversation counts as a channel here). */
export function canFetchUpload(state: { community: Community; dms: Dms; groups: Groups }, rec: UploadRec, userId: string): boolean {
  return (
    rec.anyone === true ||
    [...rec.channels].some((c) => canSeeChannel(state, userId, c) || isParticipant(state, c, userId) || isGroupMember(state, c, userId)) ||
    [...rec.servers].some((s) => isMember(state, s, userId))
  );
}
