import { useCallback, useEffect, useState } from 'react';
import { Link, useLocation, useNavigate } from 'react-router';
import { useAuthStore } from '../core/session/authStore';
import { formatDuration } from './callFormat';
import { useDirectCallStore } from './directCallStore';
import { useSpeaking } from './useSpeaking';
import { useVoiceStore } from './voiceStore';

const channelPath = (serverId: string | null, channelId: string | null) => `/servers/${serverId ?? ''}/channels/${channelId ?? ''}`;

function useSince(active: boolean, key: string | null): number {
  const [since, setSince] = useState(() => Date.now());
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!active) return;
    const start = Date.now();
    setSince(start);
    setNow(start);
    const id = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(id);
  }, [active, key]);
  return Math.max(0, Math.floor((now - since) / 1000));
}

/** The sidebar's panel while a voice session is open. */
export function VoiceConnectionPanel() {
  const s = useVoiceStore();
  const seconds = useSince(s.joined, s.channelId);
  const speaking = useSpeaking(s.joined ? s.localStream : null, s.joined && !s.muted);
  if (!s.joined) return null;
  return (
    <div className="qn-voice-panel" role="region" aria-label="Vocal connecté">
      <div className="qn-voice-panel-head">
        <span className={`qn-voice-panel-dot${speaking ? ' qn-voice-panel-speaking' : ''}`} aria-hidden="true" />
        <strong>Vocal connecté</strong>
        <span className="qn-voice-panel-time">{formatDuration(seconds)}</span>
      </div>
      <Link to={channelPath(s.serverId, s.channelId)}>{s.channelName || 'retour au canal'}</Link>
      <div className="qn-voice-panel-buttons">
        <button type="button" onClick={s.toggleMute}>
          {s.muted ? 'Réactiver le micro' : 'Couper le micro'}
        </button>
        <button type="button" onClick={s.toggleDeafen}>
          {s.deafened ? 'Réactiver le son' : 'Couper le son'}
        </button>
        <button type="button" onClick={() => void s.toggleVideo()} disabled={s.listenOnly}>
          {s.videoEnabled ? 'Désactiver la caméra' : 'Activer la caméra'}
        </button>
        <button type="button" onClick={() => void (s.screenSharing ? s.stopScreenShare() : s.shareScreen())} disabled={s.listenOnly}>
          {s.screenSharing ? 'Arrêter le partage' : "Partager l'écran"}
        </button>
        <button type="button" className="qn-voice-panel-leave" onClick={s.leave}>
          Quitter le salon vocal
        </button>
      </div>
    </div>
  );
}

const hasVideo = (stream: MediaStream | null) => !!stream && stream.getVideoTracks().length > 0;

/** The floating tile of a voice session shown from another page. */
export function VoiceMiniPlayer() {
  const s = useVoiceStore();
  const me = useAuthStore((a) => a.user);
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const call = useDirectCallStore((c) => (c.callState === 'idle' ? null : c.dmId));
  const here = pathname === channelPath(s.serverId, s.channelId);
  const callAway = call !== null && pathname !== `/dms/${encodeURIComponent(call)}`;
  const peerScreen = s.peers.find((p) => hasVideo(p.screenStream));
  const peerCam = s.peers.find((p) => p.videoEnabled && hasVideo(p.stream));
  const stream =
    (s.screenSharing && s.localScreenStream) || peerScreen?.screenStream || (s.videoEnabled && hasVideo(s.localStream) ? s.localStream : null) || peerCam?.stream || null;
  // The tile mounts after the stream exists (coming back from the channel page), so the element sets itself.
  const attach = useCallback(
    (video: HTMLVideoElement | null) => {
      if (video && video.srcObject !== stream) video.srcObject = stream;
    },
    [stream],
  );
  if (!s.joined || here || callAway || !stream || !me) return null;
  return (
    <div className="qn-call-mini" role="region" aria-label={s.channelName || 'Salon vocal'}>
      <video ref={attach} autoPlay playsInline muted />
      <div className="qn-call-mini-label">{s.channelName || 'Salon vocal'}</div>
      <div className="qn-call-mini-buttons">
        <button type="button" onClick={() => navigate(channelPath(s.serverId, s.channelId))}>
          Agrandir l'appel
        </button>
        <button type="button" onClick={s.toggleMute}>
          {s.muted ? 'Activer le micro' : 'Désactiver le micro'}
        </button>
        <button type="button" onClick={() => void s.toggleVideo()} disabled={s.listenOnly}>
          {s.videoEnabled ? 'Désactiver la caméra' : 'Activer la caméra'}
        </button>
        <button type="button" className="qn-call-hangup" onClick={s.leave}>
          Quitter l'appel
        </button>
      </div>
    </div>
  );
}
