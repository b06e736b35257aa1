// What happens inside a voice room besides the media: raised hands, reactions, soundboard plays, the
// whiteboard relay, and a stage's speakers and hands. Everything is relayed, nothing is kept but the stage.
import { can, canSeeChannel } from './access.js';
import type { Community } from './community.js';
import type { GatewayEvent } from './events.js';
import { PERM } from './permissions.js';
import type { Users } from './users.js';
import { liveParticipant, participantsIn, type StageRec, type Voice, type VoiceLink } from './voice.js';

type Scope = { community: Community; users: Users; voice: Voice };

export const REACTIONS = ['👍', '❤️', '😂', '🔥', '👏', '😮', '🎉', '💯'];
export const STROKE_TOOLS = ['pen', 'eraser', 'line', 'rect', 'circle'];
export const MAX_STROKE_POINTS = 2000;
export const BOARD_WIDTH = 1920;
export const BOARD_HEIGHT = 1080;

const id = (v: unknown) => (typeof v === 'string' || typeof v === 'number' ? String(v) : '');

/** The sender's participation in this channel through this very connection, while they still may be there; or nothing. */
function inRoom(state: Scope, link: VoiceLink, channelId: string) {
  const p = liveParticipant(state, link);
  return p?.channelId === channelId ? p : undefined;
}

const roomLinks = (state: Scope, channelId: string) => participantsIn(state, channelId).map(([, p]) => p.link);

/** A stroke as it may be relayed, or null when anything in it is off. */
export function checkStroke(msg: Record<string, unknown>): { tool: string; color: string; size: number; points: { x: number; y: number }[] } | null {
  const { tool, color, size, points } = msg;
  if (typeof tool !== 'string' || !STROKE_TOOLS.includes(tool)) return null;
  if (typeof color !== 'string' || color.length === 0 || color.length > 64) return null;
  if (typeof size !== 'number' || !Number.isFinite(size) || size < 1 || size > 20) return null;
  if (!Array.isArray(points) || points.length === 0 || points.length > MAX_STROKE_POINTS) return null;
  const clean: { x: number; y: number }[] = [];
  for (const pt of points) {
    if (!pt || typeof pt !== 'object') return null;
    const { x, y } = pt as Record<string, unknown>;
    if (typeof x !== 'number' || typeof y !== 'number' || !Number.isFinite(x) || !Number.isFinite(y)) return null;
    clean.push({ x, y });
  }
  return { tool, color, size, points: clean };
}

function userCard(state: Scope, userId: string) {
  const u = state.users.byId.get(userId);
  return { user_id: userId, username: u?.username ?? userId, avatar: u?.avatar ?? null };
}

// ---- stage ----

function stageOf(state: Scope, channelId: string): StageRec | undefined {
  const ch = state.community.channels.get(channelId);
  if (!ch || ch.type !== 'stage') return undefined;
  let st = state.voice.stages.get(channelId);
  if (!st) state.voice.stages.set(channelId, (st = { speakers: [], hands: new Map(), watchers: new Set() }));
  return st;
}

const mayModerate = (state: Scope, channelId: string, userId: string) => {
  const ch = state.community.channels.get(channelId);
  return !!ch && can(state, ch.server_id, userId, PERM.MANAGE_CHANNELS);
};

/** Who follows a stage: the connections that opened it, and those in its voice room. */
function audienceLinks(state: Scope, channelId: string, st: StageRec): VoiceLink[] {
  const out = new Set<VoiceLink>(st.watchers);
  for (const l of roomLinks(state, channelId)) out.add(l);
  return [...out].filter((l) => canSeeChannel(state, l.userId, channelId));
}

const toAudience = (state: Scope, channelId: string, st: StageRec, event: GatewayEvent) => {
  for (const l of audienceLinks(state, channelId, st)) l.send(event);
};

/** Someone is in the stage's audience when one of their connections opened it or they are in its room. */
const inAudience = (state: Scope, channelId: string, st: StageRec, userId: string) =>
  audienceLinks(state, channelId, st).some((l) => l.userId === userId);

function stageState(state: Scope, channelId: string, st: StageRec): GatewayEvent {
  return {
    type: 'STAGE_STATE',
    channel_id: channelId,
    speakers: st.speakers.map((u) => userCard(state, u)),
    hand_raises: [...st.hands].filter(([, r]) => r).map(([u]) => ({ ...userCard(state, u), raised: true })),
  };
}

function setHand(state: Scope, channelId: string, st: StageRec, userId: string, raised: boolean) {
  if (raised) st.hands.set(userId, true);
  else if (!st.hands.delete(userId)) return;
  toAudience(state, channelId, st, { type: 'STAGE_HAND_RAISE', channel_id: channelId, ...userCard(state, userId), raised });
}

function addSpeaker(state: Scope, channelId: string, st: StageRec, userId: string) {
  if (st.speakers.includes(userId)) return;
  setHand(state, channelId, st, userId, false);
  st.speakers.push(userId);
  toAudience(state, channelId, st, { type: 'STAGE_SPEAKER_ADD', channel_id: channelId, ...userCard(state, userId) });
}

function removeSpeaker(state: Scope, channelId: string, st: StageRec, userId: string) {
  if (!st.speakers.includes(userId)) return;
  st.speakers = st.speakers.filter((u) => u !== userId);
  toAudience(state, channelId, st, { type: 'STAGE_SPEAKER_REMOVE', channel_id: channelId, user_id: userId });
}

function stageFrame(state: Scope, link: VoiceLink, msg: Record<string, unknown>): void {
  const channelId = id(msg.channel_id);
  if (!channelId || !canSeeChannel(state, link.userId, channelId)) return;
  const st = stageOf(state, channelId);
  if (!st) return;
  const me = link.userId;
  switch (msg.type) {
    case 'STAGE_JOIN':
      st.watchers.add(link);
      link.send(stageState(state, channelId, st));
      return;
    case 'STAGE_REQUEST_SPEAK':
      if (inAudience(state, channelId, st, me) && !st.speakers.includes(me)) setHand(state, channelId, st, me, true);
      return;
    case 'STAGE_HAND_RAISE':
      if (typeof msg.raised !== 'boolean' || !inAudience(state, channelId, st, me)) return;
      if (msg.raised && st.speakers.includes(me)) return;
      setHand(state, channelId, st, me, msg.raised);
      return;
    case 'STAGE_INVITE_SPEAK': {
      const target = id(msg.target_user_id);
      if (!target || !mayModerate(state, channelId, me) || !inAudience(state, channelId, st, target)) return;
      addSpeaker(state, channelId, st, target);
      return;
    }
    case 'STAGE_LEAVE_SPEAKER': {
      const target = id(msg.target_user_id) || me;
      if (target !== me && !mayModerate(state, channelId, me)) return;
      removeSpeaker(state, channelId, st, target);
      return;
    }
  }
}

/** A closed connection no longer watches any stage; a user with no way left to hear one leaves its lists. */
export function roomClosed(state: Scope, link: VoiceLink): void {
  for (const [channelId, st] of state.voice.stages) {
    st.watchers.delete(link);
    if (inAudience(state, channelId, st, link.userId)) continue;
    removeSpeaker(state, channelId, st, link.userId);
    setHand(state, channelId, st, link.userId, false);
  }
}

// ---- the room itself ----

/** The gateway's entry point for these frames; returns whether the frame was one of them. */
export function roomFrame(state: Scope, link: VoiceLink, msg: Record<string, unknown>): boolean {
  const type = msg.type;
  if (typeof type !== 'string') return false;
  if (type.startsWith('STAGE_')) {
    stageFrame(state, link, msg);
    return true;
  }
  const channelId = id(msg.channel_id);
  switch (type) {
    case 'HAND_RAISE': {
      if (!inRoom(state, link, channelId) || typeof msg.raised !== 'boolean') return true;
      const u = state.users.byId.get(link.userId);
      const event = { type, channel_id: channelId, user_id: link.userId, username: u?.username ?? link.userId, raised: msg.raised };
      for (const l of roomLinks(state, channelId)) l.send(event);
      return true;
    }
    case 'VOICE_REACTION': {
      if (!inRoom(state, link, channelId) || typeof msg.emoji !== 'string' || !REACTIONS.includes(msg.emoji)) return true;
      const event = { type, channel_id: channelId, user_id: link.userId, emoji: msg.emoji };
      for (const l of roomLinks(state, channelId)) l.send(event);
      return true;
    }
    case 'SOUNDBOARD_PLAY': {
      const soundId = id(msg.sound_id);
      const ch = state.community.channels.get(channelId);
      if (!ch || !inRoom(state, link, channelId) || !(state.voice.sounds.get(ch.server_id) ?? []).some((s) => s.id === soundId)) return true;
      const event = { type, channel_id: channelId, user_id: link.userId, sound_id: soundId };
      for (const l of roomLinks(state, channelId)) l.send(event);
      return true;
    }
    case 'WHITEBOARD_DRAW': {
      const stroke = inRoom(state, link, channelId) ? checkStroke(msg) : null;
      if (!stroke) return true;
      const event = { type, channel_id: channelId, user_id: link.userId, ...stroke };
      for (const l of roomLinks(state, channelId)) if (l !== link) l.send(event);
      return true;
    }
    case 'WHITEBOARD_CLEAR': {
      if (!inRoom(state, link, channelId)) return true;
      for (const l of roomLinks(state, channelId)) if (l !== link) l.send({ type, channel_id: channelId, user_id: link.userId });
      return true;
    }
    default:
      return false;
  }
}
