/** Bit positions of the permission set (values below 2^53). */
export const PERM = {
  ADMINISTRATOR: 0,
  VIEW_AUDIT_LOG: 1,
  MANAGE_SERVER: 2,
  VIEW_GUILD_INSIGHTS: 3,
  MANAGE_WEBHOOKS: 4,
  MANAGE_EMOJIS: 5,
  MANAGE_BOTS: 6,
  MANAGE_EVENTS: 7,
  CREATE_EVENTS: 8,
  CREATE_INVITE: 9,
  KICK_MEMBERS: 12,
  BAN_MEMBERS: 13,
  MANAGE_ROLES_BELOW: 15,
  MANAGE_ROLES: 16,
  VIEW_CHANNEL: 18,
  MANAGE_CHANNELS: 19,
  SEND_MESSAGES: 20,
  MANAGE_MESSAGES: 22,
  ATTACH_FILES: 24,
  CONNECT_VOICE: 38,
  ADD_REACTIONS: 29,
  MANAGE_PINS: 32,
  SEND_ANNOUNCEMENTS: 51,
} as const;

/** What a new server's @everyone role may do: view, write, react, join voice and the like. */
export const EVERYONE_DEFAULT = [9, 10, 18, 20, 23, 24, 25, 27, 28, 29, 30, 31, 33, 35, 37, 38, 39, 40, 41, 46, 47, 48, 49].reduce(
  (s, b) => s + 2 ** b,
  0,
);

/** Every bit: what an owner holds. */
export const ALL_PERMISSIONS = (1n << 53n) - 1n;

export function hasBit(set: bigint, bit: number): boolean {
  return (set & 1n) !== 0n || (set & (1n << BigInt(bit))) !== 0n;
}

/** Largest permission set. */
export const MAX_SET = 2 ** 53 - 1;

/** A permission set from the wire: an integer 0..2^53-1 (a numeric string is read too), else undefined. */
export function readSet(v: unknown): number | undefined {
  const n = typeof v === 'string' && /^\d{1,16}$/.test(v) ? Number(v) : v;
  return Number.isSafeInteger(n) && (n as number) >= 0 && (n as number) <= MAX_SET ? (n as number) : undefined;
}
