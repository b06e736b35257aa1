import { useEffect, useRef } from 'react';
import { setRemoteOutput } from './rtc';
import { useVoiceStore } from './voiceStore';
import type { PeerRecord } from './voiceTypes';

export const DUCKED_VOLUME = 0.3;

/** 0.3 for everyone but the priority speaker while one is talking, else full volume. */
export function playbackVolume(userId: string, activePrioritySpeaker: string | null): number {
  return activePrioritySpeaker && activePrioritySpeaker !== userId ? DUCKED_VOLUME : 1;
}

function PeerAudio({ peer, volume, deafened }: { peer: PeerRecord; volume: number; deafened: boolean }) {
  const ref = useRef<HTMLAudioElement>(null);
  useEffect(() => {
    const el = ref.current;
    if (!el || !peer.stream) return;
    if (el.srcObject !== peer.stream) el.srcObject = peer.stream;
    // older engines return nothing from play()
    void el.play()?.catch(() => {});
    const output = localStorage.getItem('qn_audio_output');
    const sink = el as HTMLAudioElement & { setSinkId?: (id: string) => Promise<void> };
    if (output && typeof sink.setSinkId === 'function') sink.setSinkId(output).catch(() => {});
  }, [peer.stream]);
  useEffect(() => {
    if (ref.current) ref.current.volume = volume;
  }, [volume]);
  // a peer heard through the desktop host: the element plays silence, the host plays the sound
  useEffect(() => {
    setRemoteOutput(peer.stream, { volume, muted: deafened, sinkId: localStorage.getItem('qn_audio_output') });
  }, [peer.stream, volume, deafened]);
  return <audio ref={ref} autoPlay data-voice-peer={peer.userId} />;
}

type WakeLockNav = Navigator & { wakeLock?: { request: (type: 'screen') => Promise<{ released: boolean; release: () => Promise<void> }> } };

export function useWakeLock(active: boolean) {
  useEffect(() => {
    const nav = navigator as WakeLockNav;
    if (!active || !nav.wakeLock) return;
    let lock: { released: boolean; release: () => Promise<void> } | null = null;
    let alive = true;
    const ask = () =>
      nav.wakeLock!.request('screen').then(
        (l) => {
          if (alive) lock = l;
          else void l.release().catch(() => {});
        },
        () => {},
      );
    void ask();
    const onVisible = () => {
      if (document.visibilityState === 'visible' && (!lock || lock.released)) void ask();
    };
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      alive = false;
      document.removeEventListener('visibilitychange', onVisible);
      lock?.release().catch(() => {});
    };
  }, [active]);
}

/** Always mounted while signed in: keeps the voice lists current and plays every peer. */
export function VoicePlayback() {
  const peers = useVoiceStore((s) => s.peers);
  const priority = useVoiceStore((s) => s.activePrioritySpeaker);
  const joined = useVoiceStore((s) => s.joined);
  const deafened = useVoiceStore((s) => s.deafened);
  useEffect(() => useVoiceStore.getState().initGlobalListeners(), []);
  useWakeLock(joined);
  return (
    <div hidden aria-hidden="true" className="qn-voice-audio">
      {peers
        .filter((p) => p.stream && p.stream.getAudioTracks().length > 0)
        .map((p) => (
          <PeerAudio key={p.userId} peer={p} volume={playbackVolume(p.userId, priority)} deafened={deafened} />
        ))}
    </div>
  );
}
