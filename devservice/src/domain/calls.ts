// One-to-one calls between the two members of a direct conversation: ringing, answer, hang-up, the relay of
// their negotiation, and the call log. Media go peer to peer.
import type { Dms } from './dms.js';
import { publish } from './events.js';
import { isBlockedPair, logCall, type Friends } from './friends.js';
import type { Ids } from './ids.js';
import type { Users } from './users.js';
import type { CallLive, Voice, VoiceLink } from './voice.js';

type Scope = { dms: Dms; friends: Friends; ids: Ids; users: Users; voice: Voice };

export const CALLS_PER_MINUTE = 5;

const id = (v: unknown) => (typeof v === 'string' || typeof v === 'number' ? String(v) : '');

export interface CallEnv {
  /** whether the user has an open gateway connection */
  online: (userId: string) => boolean;
  now: () => number;
}

const recordOf = (state: Scope, call: CallLive) => state.friends.calls.find((c) => c.id === call.record);

const callOf = (state: Scope, userId: string, dmId: string) =>
  [...state.voice.calls].find((c) => c.dm_id === dmId && (c.caller.userId === userId || c.callee_id === userId));

function finish(state: Scope, call: CallLive, status: 'ended' | 'missed' | 'declined', now: number) {
  state.voice.calls.delete(call);
  const rec = recordOf(state, call);
  if (!rec) return;
  rec.status = status;
  rec.duration_s = status === 'ended' && call.accepted_at !== null ? Math.max(0, Math.round((now - call.accepted_at) / 1000)) : null;
}

function init(state: Scope, link: VoiceLink, msg: Record<string, unknown>, env: CallEnv) {
  const me = link.userId;
  const dmId = id(msg.dm_id);
  const to = id(msg.to);
  const refuse = (reason: string) => link.send({ type: 'DM_CALL_ERROR', dm_id: dmId || null, reason });
  const dm = state.dms.byId.get(dmId);
  if (!dm || !dm.user_ids.includes(me) || !dm.user_ids.includes(to) || to === me) return refuse('not_found');
  // as for their messages: nobody calls someone they blocked or who blocked them
  if (isBlockedPair(state, me, to)) return refuse('blocked');
  const now = env.now();
  const recent = (state.voice.callTimes.get(me) ?? []).filter((t) => now - t < 60_000);
  if (recent.length >= CALLS_PER_MINUTE) {
    state.voice.callTimes.set(me, recent);
    return refuse('rate_limited');
  }
  state.voice.callTimes.set(me, [...recent, now]);
  if (!env.online(to)) return refuse('offline');
  // a new attempt in the same conversation replaces a stale one
  const stale = callOf(state, me, dmId);
  if (stale) hangup(state, stale.caller.userId === me ? stale.caller : link, stale, env);
  const callType = msg.call_type === 'video' ? 'video' : 'voice';
  const rec = logCall(state, {
    dm_id: dmId,
    caller_id: me,
    callee_id: to,
    status: 'ringing',
    duration_s: null,
    call_type: callType,
    started_at: new Date(now).toISOString(),
  });
  state.voice.calls.add({ record: rec.id, dm_id: dmId, caller: link, callee_id: to, callee: null, accepted_at: null });
  const u = state.users.byId.get(me);
  publish([to], { type: 'DM_CALL_INCOMING', from: me, from_username: u?.username ?? me, dm_id: dmId, call_type: callType });
}

function hangup(state: Scope, link: VoiceLink, call: CallLive, env: CallEnv) {
  const me = link.userId;
  const other = me === call.caller.userId ? call.callee_id : call.caller.userId;
  finish(state, call, call.accepted_at === null ? 'missed' : 'ended', env.now());
  const otherLink = me === call.caller.userId ? call.callee : call.caller;
  if (otherLink) otherLink.send({ type: 'DM_CALL_ENDED', dm_id: call.dm_id });
  // still ringing: every window of the callee drops the overlay
  else publish([other], { type: 'DM_CALL_ENDED', dm_id: call.dm_id });
}

function decline(state: Scope, call: CallLive, env: CallEnv) {
  finish(state, call, 'declined', env.now());
  call.caller.send({ type: 'DM_CALL_DECLINED', dm_id: call.dm_id });
  // the callee's other windows stop ringing too
  publish([call.callee_id], { type: 'DM_CALL_DECLINED', dm_id: call.dm_id });
}

/** The gateway's entry point for DM_CALL_* frames and the calls' VOICE_SIGNAL; returns whether it was one of them. */
export function callFrame(state: Scope, link: VoiceLink, msg: Record<string, unknown>, env: CallEnv): boolean {
  const me = link.userId;
  const dmId = id(msg.dm_id);
  switch (msg.type) {
    case 'DM_CALL_INIT':
      init(state, link, msg, env);
      return true;
    case 'DM_CALL_ACCEPT': {
      const call = callOf(state, me, dmId);
      if (!call || call.callee_id !== me || call.callee) return true;
      // a block made while it rang declines it
      if (isBlockedPair(state, me, call.caller.userId)) return decline(state, call, env), true;
      call.callee = link;
      call.accepted_at = env.now();
      const rec = recordOf(state, call);
      if (rec) rec.status = 'active';
      call.caller.send({ type: 'DM_CALL_ACCEPTED', dm_id: dmId });
      return true;
    }
    case 'DM_CALL_DECLINE': {
      const call = callOf(state, me, dmId);
      if (!call || call.callee_id !== me || call.callee) return true;
      decline(state, call, env);
      return true;
    }
    case 'DM_CALL_HANGUP': {
      const call = callOf(state, me, dmId);
      if (!call) return true;
      if (me === call.caller.userId ? call.caller !== link : call.callee !== link) return true;
      hangup(state, link, call, env);
      return true;
    }
    case 'VOICE_SIGNAL': {
      const to = id(msg.to);
      if (!msg.payload || typeof msg.payload !== 'object') return false;
      const call = [...state.voice.calls].find((c) => c.callee && ((c.caller === link && c.callee_id === to) || (c.callee === link && c.caller.userId === to)));
      if (!call) return false;
      const target = call.caller === link ? call.callee! : call.caller;
      target.send({ type: 'VOICE_SIGNAL', from: me, payload: msg.payload });
      return true;
    }
    default:
      return false;
  }
}

/** A closed connection ends the calls it carried. */
export function callsClosed(state: Scope, link: VoiceLink, env: CallEnv): void {
  for (const call of [...state.voice.calls]) {
    if (call.caller === link || call.callee === link) hangup(state, link, call, env);
  }
}
