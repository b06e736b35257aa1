import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { Phone, PhoneOff, Video } from 'lucide-react';
import { callStatusText } from './callFormat';
import { VideoTile } from './DirectCallLayer';
import { useDirectCallStore, type CallType } from './directCallStore';
import { WEBRTC_MISSING, webrtcAvailable } from './rtc';

interface Props {
  dmId: string;
  /** the other member's id, null until the conversation is loaded */
  partnerId: string | null;
}

/** The conversation header's two call buttons. */
export function DmCallButtons({ dmId, partnerId }: Props) {
  const callDm = useDirectCallStore((s) => (s.callState === 'idle' ? null : s.dmId));
  const callType = useDirectCallStore((s) => s.callType);
  const here = callDm === dmId;
  const elsewhere = callDm !== null && !here;
  const click = (type: CallType) => {
    const store = useDirectCallStore.getState();
    if (here) return store.hangup();
    if (elsewhere) return void toast.error('Un appel est déjà en cours ailleurs');
    if (!webrtcAvailable()) return void toast.error(WEBRTC_MISSING);
    if (!partnerId) return void toast.error('Informations du contact non chargées');
    store.startCall(dmId, partnerId, type).catch(() => toast.error(type === 'video' ? 'Accès caméra refusé' : 'Accès au micro refusé'));
  };
  const noRtc = !webrtcAvailable();
  return (
    <>
      <button
        type="button"
        className="qn-dm-icon"
        aria-label={here ? 'Terminer l\'appel' : 'Démarrer un appel vocal'}
        title={noRtc ? WEBRTC_MISSING : here ? 'Raccrocher' : 'Appel vocal'}
        aria-disabled={elsewhere || undefined}
        onClick={() => click('voice')}
      >
        {here && callType === 'voice' ? <PhoneOff size={18} aria-hidden="true" /> : <Phone size={18} aria-hidden="true" />}
      </button>
      <button
        type="button"
        className="qn-dm-icon"
        aria-label={here ? "Terminer l'appel vidéo" : 'Démarrer un appel vidéo'}
        title={noRtc ? WEBRTC_MISSING : here ? "Terminer l'appel" : 'Appel vidéo'}
        aria-disabled={elsewhere || undefined}
        onClick={() => click('video')}
      >
        <Video size={18} aria-hidden="true" />
      </button>
    </>
  );
}

function useSeconds(from: number | null): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (from === null) return;
    const id = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(id);
  }, [from]);
  return from === null ? 0 : Math.max(0, Math.floor((now - from) / 1000));
}

/** The running call of this conversation; it also answers a call accepted from the overlay. */
export function DmCallPanel({ dmId, partnerId, partnerName }: Props & { partnerName: string }) {
  const s = useDirectCallStore();
  const pending = s.pendingAccept;
  useEffect(() => {
    if (!pending || !partnerId) return;
    useDirectCallStore.getState().setPendingAccept(null);
    void useDirectCallStore.getState().acceptCall(dmId, pending.fromUserId, pending.callType);
  }, [pending, partnerId, dmId]);
  const seconds = useSeconds(s.connectedAt);
  if (s.callState === 'idle' || s.dmId !== dmId) return null;
  const status = callStatusText(s.callState, s.callType, seconds);
  const video = s.callType === 'video';
  const showRemote = video && s.remoteStream !== null;
  return (
    <section className="qn-call-panel" aria-label="Appel en cours">
      {showRemote ? (
        <div className="qn-call-panel-video">
          <VideoTile stream={s.remoteStream} muted />
          <div className="qn-call-panel-self">
            <VideoTile stream={s.localStream} muted />
          </div>
          {s.callState === 'connected' && <div className="qn-call-status">{status}</div>}
        </div>
      ) : (
        <>
          <div className="qn-call-avatar" aria-hidden="true">
            {(partnerName[0] ?? '?').toUpperCase()}
          </div>
          <div className="qn-call-name">{partnerName}</div>
          <div className="qn-call-status" role="status">
            {status}
          </div>
        </>
      )}
      <div className="qn-call-panel-buttons">
        {video && (
          <button type="button" onClick={s.toggleCam} aria-label={s.camOff ? 'Activer la caméra' : 'Désactiver la caméra'}>
            {s.camOff ? 'Activer caméra' : 'Désactiver caméra'}
          </button>
        )}
        <button type="button" onClick={s.toggleMic} aria-label={s.micMuted ? 'Activer le microphone' : 'Couper le microphone'}>
          {s.micMuted ? 'Activer micro' : 'Couper micro'}
        </button>
        <button type="button" className="qn-call-hangup" onClick={s.hangup}>
          Raccrocher
        </button>
      </div>
    </section>
  );
}
