/** Bookkeeping of the open voice session, beside the store: views never read it (except the connection map). */
export const bk = {
  pcs: new Map<string, RTCPeerConnection>(),
  creating: new Map<string, Promise<RTCPeerConnection | null>>(),
  pending: new Map<string, RTCIceCandidateInit[]>(),
  firstStream: new Map<string, string>(),
  cameraSenders: new Map<string, RTCRtpSender>(),
  screenSenders: new Map<string, RTCRtpSender>(),
  graceTimers: new Map<string, ReturnType<typeof setTimeout>>(),
  restartTimers: new Map<string, ReturnType<typeof setTimeout>[]>(),
  /** one chain of signal handling per peer, so a second signal waits for the first */
  queues: new Map<string, Promise<void>>(),
  /** the stream every camera and microphone sender names, fixed for the session so peers can tell it from the screen */
  outStream: null as MediaStream | null,
  rawMic: null as MediaStreamTrack | null,
  screenTrack: null as MediaStreamTrack | null,
  screenContainer: null as MediaStream | null,
  systemAudio: null as MediaStreamTrack | null,
  mixed: null as MediaStreamTrack | null,
  savedMic: null as MediaStreamTrack | null,
  sessionOffs: [] as (() => void)[],
  password: undefined as string | undefined,
  /** the first VOICE_EXISTING_PEERS after a VOICE_JOIN opens the connections; later ones only list */
  awaitingPeers: false,
  /** bumped when a session opens or ends: slow work started for an older session gives up */
  generation: 0,
};

export function clearTimersOf(userId: string): void {
  const grace = bk.graceTimers.get(userId);
  if (grace) clearTimeout(grace);
  bk.graceTimers.delete(userId);
  for (const t of bk.restartTimers.get(userId) ?? []) clearTimeout(t);
  bk.restartTimers.delete(userId);
}

/** Forgets one peer's connection and everything kept for it; returns the connection, if there was one. */
export function forgetPeer(userId: string): RTCPeerConnection | undefined {
  const pc = bk.pcs.get(userId);
  clearTimersOf(userId);
  bk.pcs.delete(userId);
  bk.pending.delete(userId);
  bk.firstStream.delete(userId);
  bk.cameraSenders.delete(userId);
  bk.screenSenders.delete(userId);
  bk.queues.delete(userId);
  return pc;
}
