// Moderation: the audit log, message purges and the settling of reports.
import { canSeeChannel } from './access.js';
import { channelMessages, removeMessage, type Chat } from './chat.js';
import type { ChannelRec, Community } from './community.js';
import { fail } from './errors.js';
import type { Ids } from './ids.js';
import type { MessageExtras, ReportRec } from './messageExtras.js';
import type { Users } from './users.js';
import { defaultAutomod, type AutomodConfig } from './moderationAutomod.js';

export const AUDIT_ACTIONS = [
  'MEMBER_JOIN',
  'MEMBER_LEAVE',
  'MEMBER_KICK',
  'MEMBER_BAN',
  'MEMBER_UNBAN',
  'CHANNEL_CREATE',
  'CHANNEL_DELETE',
  'ROLE_CREATE',
  'ROLE_UPDATE',
  'ROLE_DELETE',
  'MESSAGE_DELETE',
  'MESSAGE_PIN',
  'MESSAGE_UNPIN',
  'SERVER_UPDATE',
] as const;
export type AuditAction = (typeof AUDIT_ACTIONS)[number];

export interface AuditRec {
  id: string;
  server_id: string;
  action: AuditAction;
  user_id: string;
  target_id: string | null;
  target_name: string | null;
  details: Record<string, string | number | boolean> | null;
  created_at: string;
}

/** Kept per server, so one busy server does not push another's history out. */
export const AUDIT_LIMIT = 1000;

export interface Moderation {
  /** server id -> entries, oldest first */
  audit: Map<string, AuditRec[]>;
  /** server id -> AutoMod rules */
  automod: Map<string, AutomodConfig>;
}

export function createModeration(): Moderation {
  return { audit: new Map(), automod: new Map() };
}

type Recorder = { moderation: Moderation; ids: Ids };

export interface AuditInput {
  target_id?: string | null;
  target_name?: string | null;
  details?: Record<string, string | number | boolean> | null;
}

/** The one place every moderating route writes to. */
export function recordAudit(state: Recorder, serverId: string, actorId: string, action: AuditAction, input: AuditInput = {}, now = Date.now()): AuditRec {
  const rec: AuditRec = {
    id: state.ids.next(),
    server_id: serverId,
    action,
    user_id: actorId,
    target_id: input.target_id ?? null,
    target_name: input.target_name ?? null,
    details: input.details && Object.keys(input.details).length ? input.details : null,
    created_at: new Date(now).toISOString(),
  };
  let list = state.moderation.audit.get(serverId);
  if (!list) state.moderation.audit.set(serverId, (list = []));
  list.push(rec);
  if (list.length > AUDIT_LIMIT) list.splice(0, list.length - AUDIT_LIMIT);
  return rec;
}

/** Newest first, as the service answers it. */
export function auditView(state: { moderation: Moderation; users: Users }, serverId: string) {
  return [...(state.moderation.audit.get(serverId) ?? [])].reverse().map((a) => ({
    id: a.id,
    action: a.action,
    user_id: a.user_id,
    username: state.users.byId.get(a.user_id)?.username ?? null,
    target_id: a.target_id,
    target_name: a.target_name,
    details: a.details,
    created_at: a.created_at,
  }));
}

/** What changed between two records, for the audit entry of a settings save (old values are not kept). */
export function changedFields<T extends object>(before: T, after: Partial<T>): Record<string, string | number | boolean> {
  const out: Record<string, string | number | boolean> = {};
  for (const [k, v] of Object.entries(after)) {
    const old = (before as Record<string, unknown>)[k];
    if (old === v || (typeof v === 'object' && v !== null && JSON.stringify(old) === JSON.stringify(v))) continue;
    out[k] = v === null || v === undefined ? '—' : typeof v === 'object' ? JSON.stringify(v) : (v as string | number | boolean);
  }
  return out;
}

export const automodOf = (state: { moderation: Moderation }, serverId: string): AutomodConfig =>
  state.moderation.automod.get(serverId) ?? defaultAutomod();

export const PURGE_MAX = 1000;
export const PURGE_DEFAULT = 100;

/** Reads `{before, limit}`: `before` an ISO 8601 time (absent or empty for now), `limit` 1 to 1000. */
export function purgeRequest(body: Record<string, unknown>): { before: number | null; limit: number } {
  const rawLimit = body.limit ?? PURGE_DEFAULT;
  const limit = typeof rawLimit === 'string' && /^\d+$/.test(rawLimit) ? Number(rawLimit) : rawLimit;
  if (!Number.isInteger(limit) || (limit as number) < 1 || (limit as number) > PURGE_MAX) throw fail(400, `Nombre de messages invalide (1 à ${PURGE_MAX})`);
  let before: number | null = null;
  if (body.before !== undefined && body.before !== null && body.before !== '') {
    // A time without a zone would mean something different on each machine: the client sends UTC.
    if (typeof body.before !== 'string' || !/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:\d{2})$/.test(body.before)) {
      throw fail(400, 'Date invalide (ISO 8601 avec fuseau attendu)');
    }
    before = Date.parse(body.before);
    if (Number.isNaN(before)) throw fail(400, 'Date invalide (ISO 8601 avec fuseau attendu)');
  }
  return { before, limit: limit as number };
}

/** Deletes the newest `limit` messages posted before `before` (all when null); answers their ids. */
export function purgeChannel(state: { chat: Chat }, ch: ChannelRec, before: number | null, limit: number): string[] {
  const list = channelMessages(state, ch.id);
  const older = before === null ? list : list.filter((m) => Date.parse(m.created_at) < before);
  const doomed = older.slice(-limit);
  for (const m of doomed) removeMessage(state, m);
  return doomed.map((m) => m.id);
}

export const REPORT_STATUSES = ['pending', 'resolved', 'dismissed'] as const;

/** Reports of this server about messages of channels the moderator sees. */
export function reportsOf(state: { extras: MessageExtras; community: Community }, serverId: string, viewerId: string): ReportRec[] {
  return state.extras.reports.filter((r) => r.server_id === serverId && canSeeChannel(state, viewerId, r.channel_id));
}

/** A report as moderators see it; the text is looked up again, so a deleted message shows as null. */
export function reportView(state: { chat: Chat; users: Users }, r: ReportRec) {
  const msg = state.chat.byId.get(r.message_id);
  return {
    id: r.id,
    status: r.status,
    reason: r.reason,
    reporter_id: r.reporter_id,
    reporter_username: state.users.byId.get(r.reporter_id)?.username ?? null,
    message_id: r.message_id,
    channel_id: r.channel_id,
    message_author_id: r.author_id,
    message_author_username: state.users.byId.get(r.author_id)?.username ?? null,
    message_content: msg ? msg.content : null,
    comment: r.comment,
    created_at: r.created_at,
    resolved_by: r.resolved_by ? (state.users.byId.get(r.resolved_by)?.username ?? null) : null,
  };
}

export function settleReport(state: { extras: MessageExtras; community: Community }, serverId: string, reportId: string, status: unknown, by: string): ReportRec {
  const rec = reportsOf(state, serverId, by).find((r) => r.id === reportId);
  if (!rec) throw fail(404, 'Signalement introuvable');
  if (status !== 'resolved' && status !== 'dismissed') throw fail(400, 'Statut invalide (resolved ou dismissed)');
  rec.status = status;
  rec.resolved_by = by;
  return rec;
}
