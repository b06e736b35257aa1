// Figures of a server read from its state: members, presence, messages per day and hour, the leaderboard.
import type { Chat, MessageRec } from './chat.js';
import { channelsOf, membersOf, type Community } from './community.js';
import { fail } from './errors.js';
import type { Users } from './users.js';

export interface Presence {
  /** user id -> when that user last made a signed-in call (epoch ms) */
  seen: Map<string, number>;
}

export const createPresence = (): Presence => ({ seen: new Map() });

export const ONLINE_WINDOW_MS = 5 * 60_000;
const DAY = 86_400_000;

type Reader = { community: Community; chat: Chat; users: Users; presence: Presence };

/** Local midnight of the day holding `now`: "today" is the service machine's day. */
export function startOfDay(now: number): number {
  const d = new Date(now);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
}

const localDay = (t: number) => {
  const d = new Date(t);
  return `${d.getFullYear()}-${d.getMonth() + 1}-${d.getDate()}`;
};

function serverMessages(state: Reader, serverId: string): { channelId: string; msg: MessageRec; at: number }[] {
  return channelsOf(state, serverId).flatMap((ch) => (state.chat.byChannel.get(ch.id) ?? []).map((msg) => ({ channelId: ch.id, msg, at: Date.parse(msg.created_at) })));
}

/**
 * `connected`: users with an open gateway connection, who count as seen now.
 * The week is the last seven days up to now; today starts at local midnight.
 */
export function serverStats(state: Reader, serverId: string, now: number, connected: (userId: string) => boolean = () => false) {
  const members = [...membersOf(state, serverId).values()];
  const today = startOfDay(now);
  const weekAgo = now - 7 * DAY;
  const messages = serverMessages(state, serverId).filter((m) => m.at <= now);
  const online = members.filter((m) => connected(m.user_id) || now - (state.presence.seen.get(m.user_id) ?? -Infinity) < ONLINE_WINDOW_MS);
  const perChannel = new Map<string, number>();
  const hours = Array.from({ length: 24 }, () => 0);
  for (const m of messages) {
    if (m.at >= weekAgo) perChannel.set(m.channelId, (perChannel.get(m.channelId) ?? 0) + 1);
    if (m.at >= today) hours[new Date(m.at).getHours()]! += 1;
  }
  const channels = channelsOf(state, serverId);
  const top_channels = channels
    .filter((c) => perChannel.has(c.id))
    .map((c) => ({ id: c.id, name: c.name, messages: perChannel.get(c.id)! }))
    .sort((a, b) => b.messages - a.messages || a.name.localeCompare(b.name))
    .slice(0, 10);
  const joined = (since: number) => members.filter((m) => Date.parse(m.joined_at) >= since).length;
  return {
    member_count: members.length,
    online_count: online.length,
    message_count_today: messages.filter((m) => m.at >= today).length,
    message_count_week: messages.filter((m) => m.at >= weekAgo).length,
    channel_count: channels.length,
    new_members_today: joined(today),
    new_members_week: joined(weekAgo),
    top_channels,
    active_hours: hours,
  };
}

export const LEADERBOARD_PERIODS = { week: 7, month: 30, all: null } as const;
export type LeaderboardPeriod = keyof typeof LEADERBOARD_PERIODS;

export function readPeriod(v: string | undefined): LeaderboardPeriod {
  if (v === undefined || v === '') return 'month';
  if (!Object.hasOwn(LEADERBOARD_PERIODS, v)) throw fail(400, 'Période invalide (week, month ou all)');
  return v as LeaderboardPeriod;
}

/** Members who posted in the period, by messages, then active days, then name. */
export function leaderboard(state: Reader, serverId: string, period: LeaderboardPeriod, now: number) {
  const days = LEADERBOARD_PERIODS[period];
  const since = days === null ? -Infinity : now - days * DAY;
  const members = membersOf(state, serverId);
  const tally = new Map<string, { messages: number; days: Set<string> }>();
  for (const { msg, at } of serverMessages(state, serverId)) {
    if (at < since || at > now || !members.has(msg.author_id)) continue;
    let t = tally.get(msg.author_id);
    if (!t) tally.set(msg.author_id, (t = { messages: 0, days: new Set() }));
    t.messages += 1;
    t.days.add(localDay(at));
  }
  return [...tally]
    .map(([user_id, t]) => {
      const u = state.users.byId.get(user_id);
      return { user_id, username: u?.username ?? '', avatar: u?.avatar ?? null, messages: t.messages, active_days: t.days.size };
    })
    .sort((a, b) => b.messages - a.messages || b.active_days - a.active_days || a.username.localeCompare(b.username))
    .map((e, i) => ({ rank: i + 1, ...e }));
}
