// Voice channels: who is connected where, their state, and the relay of peer-to-peer signalling.
// Media never pass through the service; it only tracks membership and forwards offers, answers and candidates.
import { canIn, canSeeChannel, channelAudience } from './access.js';
import { addChannel, channelView, memberIds, membersOf, rolesOf, type ChannelRec, type Community } from './community.js';
import { publish, type GatewayEvent } from './events.js';
import type { Ids } from './ids.js';
import { checkPassword } from './passwords.js';
import type { Users } from './users.js';

export const VOICE_LIKE = ['voice', 'video', 'stage'] as const;
export const isVoiceLike = (type: string) => (VOICE_LIKE as readonly string[]).includes(type);

const CONNECT_VOICE = 38;
const PRIORITY_SPEAKER = 42;

/** One gateway connection, as the voice part sees it. */
export interface VoiceLink {
  serial: number;
  userId: string;
  send: (event: GatewayEvent) => void;
}

export interface VoiceParticipant {
  link: VoiceLink;
  channelId: string;
  muted: boolean;
  deafened: boolean;
  video: boolean;
  screen: boolean;
}

export interface StageRec {
  /** speaker user ids, in order of promotion */
  speakers: string[];
  /** user id -> raised */
  hands: Map<string, boolean>;
  /** connections that opened the stage (STAGE_JOIN) */
  watchers: Set<VoiceLink>;
}

export interface SoundRec {
  id: string;
  name: string;
  emoji: string | null;
  url: string;
  duration: number | null;
  created_by: string;
}

export interface CallLive {
  record: string;
  dm_id: string;
  caller: VoiceLink;
  callee_id: string;
  /** the callee's connection once it accepted */
  callee: VoiceLink | null;
  accepted_at: number | null;
}

export interface Voice {
  /** user id -> participant, in joining order */
  participants: Map<string, VoiceParticipant>;
  /** stage channel id -> its speakers and hands */
  stages: Map<string, StageRec>;
  /** server id -> its soundboard */
  sounds: Map<string, SoundRec[]>;
  /** direct calls ringing or running */
  calls: Set<CallLive>;
  /** caller id -> times of their recent call attempts */
  callTimes: Map<string, number[]>;
}

export function createVoice(): Voice {
  return { participants: new Map(), stages: new Map(), sounds: new Map(), calls: new Set(), callTimes: new Map() };
}

/** What the room itself needs; making a sub-channel needs ids too. */
type Room = { community: Community; users: Users; voice: Voice };
type Scope = Room & { ids: Ids };

export function participantsIn(state: { voice: Voice }, channelId: string): [string, VoiceParticipant][] {
  return [...state.voice.participants].filter(([, p]) => p.channelId === channelId);
}

function peerOf(state: Scope, userId: string, p: VoiceParticipant) {
  const u = state.users.byId.get(userId);
  return {
    user_id: userId,
    username: u?.username ?? userId,
    avatar: u?.avatar ?? null,
    discriminator: u?.discriminator ?? '0000',
    muted: p.muted,
    video: p.video,
    screen: p.screen,
  };
}

/** Only a role that names the right counts: an owner's or administrator's blanket rights do not make a priority speaker. */
function grantedPriority(state: Scope, serverId: string, userId: string): boolean {
  const member = membersOf(state, serverId).get(userId);
  if (!member) return false;
  const bit = 1n << BigInt(PRIORITY_SPEAKER);
  return rolesOf(state, serverId).some((r) => (r.is_everyone || member.role_ids.includes(r.id)) && (BigInt(r.permissions) & bit) !== 0n);
}

const toServer = (state: Room, serverId: string, event: GatewayEvent) => publish(memberIds(state, serverId), event);
/** Who is where in a voice channel is told to those who see it (and to `also`, a participant who just lost it). */
function toChannel(state: Room, ch: ChannelRec, event: GatewayEvent, also?: string) {
  const audience = channelAudience(state, ch);
  publish(also && !audience.includes(also) ? [...audience, also] : audience, event);
}

/** May this user be in this voice channel right now: seeing it and holding CONNECT_VOICE there. */
function mayConnect(state: Room, userId: string, channelId: string): boolean {
  const ch = state.community.channels.get(channelId);
  return !!ch && canSeeChannel(state, userId, channelId) && canIn(state, ch, userId, CONNECT_VOICE);
}

function existingPeers(state: Scope, channelId: string, except?: string): GatewayEvent {
  return {
    type: 'VOICE_EXISTING_PEERS',
    channel_id: channelId,
    peers: participantsIn(state, channelId)
      .filter(([id]) => id !== except)
      .map(([id, p]) => peerOf(state, id, p)),
  };
}

function autoCreated(state: Scope, ch: ChannelRec, userId: string): ChannelRec {
  const name = (ch.auto_create_name?.trim() || "{username}'s Channel").replaceAll('{username}', state.users.byId.get(userId)?.username ?? userId).slice(0, 100);
  const sub = addChannel(state, {
    server_id: ch.server_id,
    name,
    type: ch.type,
    category_id: ch.category_id,
    user_limit: ch.user_limit,
    is_temporary: true,
  });
  toServer(state, ch.server_id, { type: 'CHANNEL_CREATE', server_id: ch.server_id, channel: channelView(sub) });
  return sub;
}

/** A client's VOICE_JOIN; refusals go back to that connection only. */
export function voiceJoin(state: Scope, link: VoiceLink, channelId: string, password: string | undefined): void {
  const userId = link.userId;
  const ch = state.community.channels.get(channelId);
  const refuse = (reason: string, extra: Record<string, unknown> = {}) => link.send({ type: 'VOICE_JOIN_ERROR', channel_id: channelId, reason, ...extra });
  if (!ch || !canSeeChannel(state, userId, channelId)) return refuse('not_found');
  if (!mayConnect(state, userId, channelId)) return refuse('forbidden');
  if (!isVoiceLike(ch.type) || ch.archived) return refuse('not_voice');
  const others = participantsIn(state, channelId).filter(([id]) => id !== userId).length;
  if (ch.user_limit && ch.user_limit > 0 && others >= ch.user_limit) return refuse('channel_full', { current: others, limit: ch.user_limit });
  if (ch.voice_password_hash && !(password && checkPassword(password, ch.voice_password_hash))) return refuse('wrong_password');
  if (ch.is_auto_create) {
    const sub = autoCreated(state, ch, userId);
    link.send({ type: 'VOICE_REDIRECT', channel_id: sub.id, server_id: sub.server_id });
    return;
  }
  // One channel at a time, and a second join (a reconnection, another window) starts over.
  voiceLeave(state, userId);
  state.voice.participants.set(userId, { link, channelId, muted: false, deafened: false, video: false, screen: false });
  link.send(existingPeers(state, channelId, userId));
  const u = state.users.byId.get(userId);
  toChannel(state, ch, {
    type: 'VOICE_USER_JOINED',
    channel_id: channelId,
    user_id: userId,
    username: u?.username ?? userId,
    avatar: u?.avatar ?? null,
    discriminator: u?.discriminator ?? '0000',
  });
}

/** Leaves whatever channel the user is in (only through this connection when one is named). */
export function voiceLeave(state: Room, userId: string, link?: VoiceLink, channelId?: string): void {
  const p = state.voice.participants.get(userId);
  if (!p || (link && p.link !== link) || (channelId && p.channelId !== channelId)) return;
  state.voice.participants.delete(userId);
  const ch = state.community.channels.get(p.channelId);
  if (!ch) return;
  if (p.screen) toChannel(state, ch, { type: 'STREAM_END', user_id: userId, channel_id: ch.id }, userId);
  toChannel(state, ch, { type: 'VOICE_USER_LEFT', channel_id: ch.id, user_id: userId }, userId);
  if (ch.is_temporary && participantsIn(state, ch.id).length === 0) {
    state.community.channels.delete(ch.id);
    toServer(state, ch.server_id, { type: 'CHANNEL_DELETE', server_id: ch.server_id, channel_id: ch.id });
  }
}

const flag = (v: unknown, fallback: boolean) => (typeof v === 'boolean' ? v : fallback);

/**
 * The participant behind this connection, while they still may be there: someone removed from the server or who
 * lost the right since joining is taken out at their next frame, whatever it is.
 */
export function liveParticipant(state: Room, link: VoiceLink): VoiceParticipant | undefined {
  const p = state.voice.participants.get(link.userId);
  if (!p || p.link !== link) return undefined;
  if (mayConnect(state, link.userId, p.channelId)) return p;
  voiceLeave(state, link.userId);
  return undefined;
}

/** Takes out of voice everyone who may no longer be where they are (after a removal, a ban or a change of rights). */
export function voiceRecheck(state: Room): void {
  for (const [userId, p] of [...state.voice.participants]) if (!mayConnect(state, userId, p.channelId)) voiceLeave(state, userId);
}

export function voiceState(state: Scope, link: VoiceLink, msg: Record<string, unknown>): void {
  const p = liveParticipant(state, link);
  if (!p || String(msg.channel_id ?? '') !== p.channelId) return;
  const ch = state.community.channels.get(p.channelId);
  if (!ch) return;
  const wasLive = p.screen;
  p.muted = flag(msg.muted, p.muted);
  p.deafened = flag(msg.deafened, p.deafened);
  p.video = flag(msg.video, p.video);
  p.screen = flag(msg.screen, p.screen);
  const u = state.users.byId.get(link.userId);
  if (!wasLive && p.screen) toChannel(state, ch, { type: 'STREAM_START', user_id: link.userId, username: u?.username ?? link.userId, channel_id: ch.id });
  if (wasLive && !p.screen) toChannel(state, ch, { type: 'STREAM_END', user_id: link.userId, channel_id: ch.id });
  toChannel(state, ch, {
    type: 'VOICE_STATE_UPDATE',
    channel_id: ch.id,
    user_id: link.userId,
    muted: p.muted,
    deafened: p.deafened,
    video: p.video,
    screen: p.screen,
    priority_speaker: grantedPriority(state, ch.server_id, link.userId),
  });
}

/** Forwards a signal to one participant of the sender's own channel; `from` is the sender as the service knows it. */
export function voiceSignal(state: Scope, link: VoiceLink, msg: Record<string, unknown>): boolean {
  const from = liveParticipant(state, link);
  const to = state.voice.participants.get(String(msg.to ?? ''));
  if (!from || !to || to === from || to.channelId !== from.channelId) return false;
  if (!msg.payload || typeof msg.payload !== 'object') return false;
  to.link.send({ type: 'VOICE_SIGNAL', from: link.userId, payload: msg.payload });
  return true;
}

/** On each new connection: who is in every voice channel this user can see. */
export function voiceGreeting(state: Scope, link: VoiceLink): void {
  const channels = new Set([...state.voice.participants.values()].map((p) => p.channelId));
  for (const id of channels) if (canSeeChannel(state, link.userId, id)) link.send(existingPeers(state, id));
}

/** A closed connection leaves the channel it had joined. */
export function voiceClosed(state: Scope, link: VoiceLink): void {
  voiceLeave(state, link.userId, link);
}

/** The gateway's entry point for VOICE_* frames; returns whether the frame was one of them. */
export function voiceFrame(state: Scope, link: VoiceLink, msg: Record<string, unknown>): boolean {
  const id = (v: unknown) => (typeof v === 'string' || typeof v === 'number' ? String(v) : '');
  switch (msg.type) {
    case 'VOICE_JOIN':
      if (id(msg.channel_id)) voiceJoin(state, link, id(msg.channel_id), typeof msg.password === 'string' ? msg.password : undefined);
      return true;
    case 'VOICE_LEAVE':
      voiceLeave(state, link.userId, link, id(msg.channel_id) || undefined);
      return true;
    case 'VOICE_STATE':
      voiceState(state, link, msg);
      return true;
    case 'VOICE_SIGNAL':
      // other signals (direct calls) are not the voice channels' business
      return voiceSignal(state, link, msg);
    default:
      return false;
  }
}

/** For the control API: every channel with its participants. */
export function voiceSnapshot(state: Scope) {
  const out: Record<string, ReturnType<typeof peerOf>[]> = {};
  for (const [id, p] of state.voice.participants) (out[p.channelId] ??= []).push(peerOf(state, id, p));
  return out;
}
