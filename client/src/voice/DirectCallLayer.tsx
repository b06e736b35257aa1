import { useEffect, useRef } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { startRingback } from '../core/notifications/sounds';
import { useDirectCallStore } from './directCallStore';
import { setRemoteOutput, WEBRTC_MISSING, webrtcAvailable } from './rtc';
import { VoiceMiniPlayer } from './VoiceDock';
import { useWakeLock } from './VoicePlayback';
import './DirectCall.css';

function IncomingOverlay() {
  const call = useDirectCallStore((s) => s.incomingCall);
  const navigate = useNavigate();
  if (!call) return null;
  const canAnswer = webrtcAvailable();
  const refuse = () => {
    useDirectCallStore.getState().declineCall(call.dmId, call.fromUserId);
    useDirectCallStore.getState().setIncomingCall(null);
  };
  const accept = () => {
    useDirectCallStore.getState().setPendingAccept({ fromUserId: call.fromUserId, callType: call.callType });
    useDirectCallStore.getState().setIncomingCall(null);
    navigate(`/dms/${encodeURIComponent(call.dmId)}`);
  };
  return (
    <div className="qn-call-incoming" role="alertdialog" aria-label={`Appel de ${call.fromUsername}`}>
      <div className="qn-call-avatar" aria-hidden="true">
        {(call.fromUsername[0] ?? '?').toUpperCase()}
      </div>
      <div className="qn-call-name">{call.fromUsername}</div>
      <div className="qn-call-kind">{call.callType === 'video' ? 'Appel vidéo entrant...' : 'Appel vocal entrant...'}</div>
      {!canAnswer && <p className="qn-call-missing">{WEBRTC_MISSING}</p>}
      <div className="qn-call-buttons">
        <button type="button" className="qn-call-refuse" onClick={refuse}>
          Refuser
        </button>
        <button type="button" className="qn-call-accept" onClick={accept} disabled={!canAnswer}>
          Accepter
        </button>
      </div>
    </div>
  );
}

function RemoteAudio() {
  const stream = useDirectCallStore((s) => s.remoteStream);
  const active = useDirectCallStore((s) => s.callState !== 'idle');
  const ref = useRef<HTMLAudioElement>(null);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    el.srcObject = active ? stream : null;
    if (!active || !stream) return;
    void el.play()?.catch(() => {});
    const output = localStorage.getItem('qn_audio_output');
    const sink = el as HTMLAudioElement & { setSinkId?: (id: string) => Promise<void> };
    if (output && typeof sink.setSinkId === 'function') sink.setSinkId(output).catch(() => {});
    setRemoteOutput(stream, { volume: 1, muted: false, sinkId: output });
  }, [stream, active]);
  return <audio ref={ref} autoPlay hidden data-call-audio="" />;
}

function VideoTile({ stream, muted }: { stream: MediaStream | null; muted?: boolean }) {
  const ref = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    if (ref.current && ref.current.srcObject !== stream) ref.current.srcObject = stream;
  }, [stream]);
  return <video ref={ref} autoPlay playsInline muted={muted} />;
}

function CallMiniPlayer() {
  const s = useDirectCallStore();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const onOwnPage = s.dmId !== null && pathname === `/dms/${encodeURIComponent(s.dmId)}`;
  if (s.callState === 'idle' || s.callType !== 'video' || onOwnPage || !s.dmId) return null;
  const dmId = s.dmId;
  return (
    <div className="qn-call-mini" role="region" aria-label="Appel vidéo">
      <VideoTile stream={s.remoteStream ?? s.localStream} muted />
      <div className="qn-call-mini-label">Appel vidéo</div>
      <div className="qn-call-mini-buttons">
        <button type="button" onClick={() => navigate(`/dms/${encodeURIComponent(dmId)}`)}>
          Agrandir l'appel
        </button>
        <button type="button" onClick={s.toggleMic} aria-label={s.micMuted ? 'Activer le microphone' : 'Couper le microphone'}>
          {s.micMuted ? 'Activer micro' : 'Couper micro'}
        </button>
        <button type="button" onClick={s.toggleCam} aria-label={s.camOff ? 'Activer la caméra' : 'Désactiver la caméra'}>
          {s.camOff ? 'Activer caméra' : 'Désactiver caméra'}
        </button>
        <button type="button" onClick={s.hangup}>
          Raccrocher
        </button>
      </div>
    </div>
  );
}

/** Always mounted while signed in: the call's events, the incoming overlay, ringback, the partner's sound. */
export function DirectCallLayer() {
  const callState = useDirectCallStore((s) => s.callState);
  useEffect(() => useDirectCallStore.getState().initGlobalListeners(), []);
  useEffect(() => (callState === 'calling' ? startRingback() : undefined), [callState]);
  useWakeLock(callState !== 'idle');
  return (
    <>
      <IncomingOverlay />
      <RemoteAudio />
      <CallMiniPlayer />
      <VoiceMiniPlayer />
    </>
  );
}

export { VideoTile };
