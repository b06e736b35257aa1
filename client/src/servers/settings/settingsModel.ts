// Pure rules of the settings screens: field sanitisers, request bodies, labels. The dialogs only draw them.
import { shareableOrigin } from '../../core/session/env';
import { ALL_PERMISSIONS, type PermissionSet } from '../permissions';
import type { ChannelType } from '../types';

/** The rail's menu opens a server's settings this way once the server is shown. */
export const OPEN_SERVER_SETTINGS = 'quillnest:open-server-settings';

export const BANNER_MAX_BYTES = 2_097_152;
export const AFK_DELAYS = [60, 120, 300, 600, 900, 1800, 3600] as const;
export const BOOST_THRESHOLDS = [2, 7, 14] as const;

/** Lower case, and only a-z, 0-9 and '-'. */
export const sanitizeVanity = (text: string) => text.toLowerCase().replace(/[^a-z0-9-]/g, '').slice(0, 30);
/** Lower case, and only a-z, 0-9 and '_'. */
export const sanitizeEmojiName = (text: string) => text.toLowerCase().replace(/[^a-z0-9_]/g, '').slice(0, 32);
/** Upper case, only A-Z, 0-9 and '_', 16 at most. */
export const sanitizeTagName = (text: string) => text.toUpperCase().replace(/[^A-Z0-9_]/g, '').slice(0, 16);

/** The deletion button: only on the exact name, case and spaces included. */
export const canDeleteServer = (typed: string, name: string) => typed === name;

export const bannerTooBig = (size: number) => size > BANNER_MAX_BYTES;

export const afkLabel = (seconds: number) => (seconds >= 3600 ? `${seconds / 3600}h` : `${seconds / 60} min`);

export interface GeneralForm {
  name: string;
  description: string;
  welcome_message: string;
  banner: string;
  is_public: boolean;
  server_category: string;
  system_channel_id: string;
  rules_channel_id: string;
  afk_channel_id: string;
  afk_timeout: number;
  vanity_url: string;
  content_filter: string;
}

const textOf = (v: unknown) => (typeof v === 'string' ? v : v == null ? '' : String(v));

export function generalFormOf(server: Record<string, unknown>): GeneralForm {
  const afk = Number(server.afk_timeout_minutes);
  return {
    name: textOf(server.name),
    description: textOf(server.description),
    welcome_message: textOf(server.welcome_message),
    banner: textOf(server.banner),
    is_public: server.is_public === true,
    server_category: textOf(server.server_category),
    system_channel_id: textOf(server.system_channel_id),
    rules_channel_id: textOf(server.rules_channel_id),
    afk_channel_id: textOf(server.afk_channel_id),
    afk_timeout: Number.isFinite(afk) && afk > 0 ? afk : 300,
    vanity_url: textOf(server.vanity_url),
    content_filter: textOf(server.content_filter) || 'none',
  };
}

const orNull = (v: string) => (v === '' ? null : v);

export function generalBody(f: GeneralForm) {
  return {
    name: f.name,
    description: f.description,
    is_public: f.is_public,
    welcome_message: orNull(f.welcome_message),
    banner: orNull(f.banner),
    system_channel_id: orNull(f.system_channel_id),
    afk_channel_id: orNull(f.afk_channel_id),
    afk_timeout: f.afk_timeout,
    rules_channel_id: orNull(f.rules_channel_id),
    vanity_url: f.vanity_url.trim() || null,
    content_filter: f.content_filter,
    server_category: orNull(f.server_category),
  };
}

export const verificationBody = (enabled: boolean, rules: string) => ({ verification_enabled: enabled, verification_rules: rules === '' ? null : rules });

/** Level reached, and the bar towards the next one (none at level 3). */
export function boostProgress(count: number) {
  const level = BOOST_THRESHOLDS.filter((t) => count >= t).length;
  if (level >= 3) return { level, next: null };
  const threshold = BOOST_THRESHOLDS[level]!;
  return { level, next: { level: level + 1, threshold, percent: Math.min(100, (count / threshold) * 100), line: `${count}/${threshold} pour Niveau ${level + 1}` } };
}

export const boostCountLabel = (count: number) => `${count} ${count === 1 ? 'boost actif' : 'boosts actifs'}`;

/** What is left of an invite: "Jamais", "Expiré", "<n> min", "<n>h", "<n>j", rounded up. */
export function inviteRemaining(expiresAt: string | null | undefined, now = Date.now()): string {
  if (expiresAt == null) return 'Jamais';
  const left = Date.parse(expiresAt) - now;
  if (!(left > 0)) return 'Expiré';
  const minutes = left / 60_000;
  if (minutes < 60) return `${Math.ceil(minutes)} min`;
  if (minutes < 1440) return `${Math.ceil(minutes / 60)}h`;
  return `${Math.ceil(minutes / 1440)}j`;
}

export const usesLabel = (uses: number, max: number | null) => `${uses}/${max == null ? '∞' : max} util.`;

export const EXPIRY_CHOICES: readonly { label: string; hours: number | null }[] = [
  { label: '30 minutes', hours: 0.5 },
  { label: '1 heure', hours: 1 },
  { label: '6 heures', hours: 6 },
  { label: '12 heures', hours: 12 },
  { label: '1 jour', hours: 24 },
  { label: '7 jours', hours: 168 },
  { label: 'Jamais', hours: null },
];
export const USE_CHOICES: readonly { label: string; uses: number | null }[] = [
  { label: 'Illimité', uses: null },
  ...[1, 5, 10, 25, 50, 100].map((n) => ({ label: `${n} utilisation${n === 1 ? '' : 's'}`, uses: n })),
];

export function inviteSummary(hours: number | null, uses: number | null): string {
  const expiry = hours == null ? 'Pas d’expiration' : `Expire dans ${EXPIRY_CHOICES.find((c) => c.hours === hours)?.label.toLowerCase() ?? ''}`;
  const max = uses == null ? 'Utilisations illimitées' : `Max ${uses} utilisation${uses === 1 ? '' : 's'}`;
  return `${expiry} · ${max}`;
}

/**
 * Links meant for other people start from the service's origin when the build names one: the desktop host's
 * page origin opens nowhere else.
 */
export const inviteLink = (code: string) => `${shareableOrigin()}/invite/${code}`;
export const channelLink = (serverId: string, channelId: string) => `${shareableOrigin()}/servers/${serverId}/channels/${channelId}`;
export const webhookUrl = (id: string, token: string) => `${shareableOrigin()}/api/webhook/${id}/${token}`;

/** A colour integer as "#rrggbb" (0 or null: "#000000"). */
export const colorText = (color: number | null | undefined) => `#${((color ?? 0) >>> 0).toString(16).padStart(6, '0')}`;

/** "#rrggbb" (or any hex text) back to an integer; unreadable text gives null. */
export function colorNumber(text: string): number | null {
  const hex = text.trim().replace(/^#/, '');
  if (!/^[0-9a-f]+$/i.test(hex)) return null;
  const n = parseInt(hex, 16);
  return Number.isSafeInteger(n) ? n : null;
}

export const listColor = (color: number | null | undefined) => (color ? colorText(color) : '#99aab5');

export type OverrideState = 'allow' | 'deny' | 'inherit';

export interface OverrideSets {
  allow: PermissionSet;
  deny: PermissionSet;
}

export function overrideState(o: OverrideSets, bit: number): OverrideState {
  const v = 1n << BigInt(bit);
  if (o.allow & v) return 'allow';
  if (o.deny & v) return 'deny';
  return 'inherit';
}

/** Sets one permission's state; no other bit of either set moves, and the two stay disjoint. */
export function setOverride(o: OverrideSets, bit: number, state: OverrideState): OverrideSets {
  const v = 1n << BigInt(bit);
  const allow = state === 'allow' ? o.allow | v : o.allow & ~v;
  const deny = state === 'deny' ? o.deny | v : o.deny & ~v;
  return { allow: allow & ALL_PERMISSIONS, deny: deny & ALL_PERMISSIONS };
}

const TEXT_TYPES: readonly ChannelType[] = ['text', 'announcement', 'forum'];

export interface ChannelForm {
  name: string;
  is_nsfw: boolean;
  topic: string;
  slowmode_delay: number;
  user_limit: number;
  bitrate: number;
  remove_password: boolean;
  new_password: string;
  is_auto_create: boolean;
  auto_create_name: string;
  default_sort: string;
  require_tag: boolean;
}

/** The channel save: only the fields of the channel's family. */
export function channelBody(type: ChannelType, f: ChannelForm): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  if (f.name.trim()) body.name = f.name.trim();
  body.is_nsfw = f.is_nsfw;
  if (TEXT_TYPES.includes(type)) {
    body.topic = f.topic.trim() || null;
    body.slowmode_delay = f.slowmode_delay;
  } else {
    body.user_limit = f.user_limit > 0 ? f.user_limit : null;
    if (f.remove_password) body.remove_voice_password = true;
    else if (f.new_password.trim()) body.voice_password = f.new_password.trim();
    body.is_auto_create = f.is_auto_create;
    body.auto_create_name = f.auto_create_name.trim() || null;
    body.bitrate = f.bitrate;
  }
  if (type === 'forum') {
    body.default_sort = f.default_sort;
    body.require_tag = f.require_tag;
  }
  return body;
}
