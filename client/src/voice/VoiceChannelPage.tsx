import { useEffect, useState } from 'react';
import { useLocation } from 'react-router';
import toast from 'react-hot-toast';
import { usePageTitle } from '../shared/usePageTitle';
import { WEBRTC_MISSING, webrtcAvailable } from './rtc';
import { useVoiceStore } from './voiceStore';
import { VoiceRoom } from './VoiceRoom';
import StageView from './StageView';
import { RoomTools } from './tools/RoomTools';
import './VoiceChannelPage.css';

interface Props {
  serverId: string;
  channelId: string;
  channelName: string;
  channelType: string;
  /** may manage the server's channels (a stage's moderator) */
  moderator?: boolean;
}

export function participantCountText(n: number): string {
  if (n === 0) return 'Aucun participant pour le moment';
  return `${n} participant${n > 1 ? 's' : ''} dans ce canal`;
}

/** A voice or video channel: the screen before joining, then the participants' tiles and the main controls. */
export default function VoiceChannelPage(props: Props) {
  if (props.channelType === 'stage') return <StageView serverId={props.serverId} channelId={props.channelId} channelName={props.channelName} moderator={!!props.moderator} />;
  return <VoiceChannel {...props} />;
}

function VoiceChannel({ serverId, channelId, channelName, channelType }: Props) {
  usePageTitle(channelName);
  const location = useLocation();
  const password = (location.state as { voicePassword?: unknown } | null)?.voicePassword;
  const joinedHere = useVoiceStore((s) => s.joined && s.channelId === channelId);
  const participants = useVoiceStore((s) => s.roomParticipants[channelId]);
  const error = useVoiceStore((s) => s.error);
  const [camera, setCamera] = useState(channelType === 'video');
  const [joining, setJoining] = useState(false);
  const supported = webrtcAvailable();

  useEffect(() => {
    if (error) toast.error(error, { id: error });
  }, [error]);

  if (joinedHere) return <VoiceRoom channelName={channelName} tools={<RoomTools serverId={serverId} channelId={channelId} />} />;

  const join = async () => {
    setJoining(true);
    try {
      await useVoiceStore.getState().join(channelId, serverId, camera, typeof password === 'string' ? password : undefined, channelName);
    } finally {
      setJoining(false);
    }
  };

  return (
    <section className="qn-voice-page qn-voice-lobby" aria-label={channelName}>
      <h1>{channelName}</h1>
      <p>{participantCountText(participants?.length ?? 0)}</p>
      {!supported && (
        <p className="qn-voice-unsupported" role="note">
          {WEBRTC_MISSING}
        </p>
      )}
      {supported && error && (
        <p className="qn-voice-error" role="alert">
          {error}
        </p>
      )}
      {channelType === 'video' && (
        <label className="qn-voice-camera">
          <input type="checkbox" checked={camera} onChange={(e) => setCamera(e.target.checked)} />
          Activer la caméra à la connexion
        </label>
      )}
      <button type="button" className="qn-voice-join" disabled={!supported || joining} onClick={() => void join()}>
        {joining ? 'Connexion...' : 'Rejoindre le vocal'}
      </button>
      {supported && <p className="qn-voice-hint">Votre navigateur peut demander l&apos;accès au microphone</p>}
    </section>
  );
}
