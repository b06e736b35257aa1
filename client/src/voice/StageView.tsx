import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { useGatewayStore } from '../core/gateway/gateway';
import { useAuthStore } from '../core/session/authStore';
import { MediaAvatar as Avatar } from '../core/session/MediaAvatar';
import { usePageTitle } from '../shared/usePageTitle';
import { EMPTY_STAGE, applyStage, type StageView as StageState } from './stageModel';
import { WEBRTC_MISSING, webrtcAvailable } from './rtc';
import { useVoiceStore } from './voiceStore';

interface Props {
  serverId: string;
  channelId: string;
  channelName: string;
  moderator: boolean;
}

const EVENTS = ['STAGE_STATE', 'STAGE_SPEAKER_ADD', 'STAGE_SPEAKER_REMOVE', 'STAGE_HAND_RAISE'];

/** A stage channel: speakers, audience and raised hands; I listen until I am invited to speak. */
export default function StageView({ serverId, channelId, channelName, moderator }: Props) {
  usePageTitle(channelName);
  const me = useAuthStore((s) => s.user);
  const meId = me?.id ?? '';
  const [stage, setStage] = useState<StageState>(EMPTY_STAGE);
  const stageRef = useRef(stage);
  stageRef.current = stage;
  const participants = useVoiceStore((s) => s.roomParticipants[channelId]);
  const error = useVoiceStore((s) => s.error);
  const send = (m: Record<string, unknown>) => useGatewayStore.getState().send({ channel_id: channelId, ...m } as never);

  useEffect(() => {
    const { on } = useGatewayStore.getState();
    const offs = EVENTS.map((type) =>
      on(type, (m) => {
        const { state, effect } = applyStage(stageRef.current, m, channelId, meId);
        stageRef.current = state;
        setStage(state);
        if (!effect) return;
        if ('toast' in effect) toast(effect.toast, { duration: 3000 });
        else void useVoiceStore.getState().join(channelId, serverId, false, undefined, channelName, effect.rejoin === 'listener');
      }),
    );
    useGatewayStore.getState().send({ type: 'STAGE_JOIN', channel_id: channelId });
    if (webrtcAvailable()) void useVoiceStore.getState().join(channelId, serverId, false, undefined, channelName, true);
    return () => {
      offs.forEach((off) => off());
      if (stageRef.current.isSpeaker) useGatewayStore.getState().send({ type: 'STAGE_LEAVE_SPEAKER', channel_id: channelId });
      const v = useVoiceStore.getState();
      if (v.channelId === channelId) v.leave();
    };
  }, [channelId, serverId, channelName, meId]);

  useEffect(() => {
    if (error) toast.error(error, { id: error });
  }, [error]);

  const speakerIds = new Set(stage.speakers.map((s) => s.user_id));
  const audience = (participants ?? []).filter((p) => !speakerIds.has(p.userId));
  const invite = (userId: string, name: string) => {
    send({ type: 'STAGE_INVITE_SPEAK', target_user_id: userId });
    toast.success(userId === meId ? 'Vous prenez la parole' : `Invitation envoyée à ${name}`);
  };

  return (
    <section className="qn-voice-page qn-stage" aria-label={channelName}>
      <header className="qn-voice-header">
        <h1>{channelName}</h1>
      </header>
      {!webrtcAvailable() && (
        <p className="qn-voice-unsupported" role="note">
          {WEBRTC_MISSING}
        </p>
      )}
      <section aria-label="Scene — Orateurs">
        <h2>Scene — Orateurs</h2>
        {stage.speakers.length === 0 ? (
          <p>Aucun orateur pour le moment</p>
        ) : (
          <ul className="qn-stage-list">
            {stage.speakers.map((s) => (
              <li key={s.user_id}>
                <Avatar name={s.username} src={s.avatar} size={32} />
                <span>{s.username}</span>
                {moderator && s.user_id !== meId && (
                  <button
                    type="button"
                    onClick={() => {
                      send({ type: 'STAGE_LEAVE_SPEAKER', target_user_id: s.user_id });
                      toast(`${s.username} a été rétrogradé`, { duration: 2500 });
                    }}
                  >
                    Rétrograder {s.username}
                  </button>
                )}
              </li>
            ))}
          </ul>
        )}
      </section>
      <section aria-label="Audience">
        <h2>Audience ({audience.length})</h2>
        {audience.length === 0 ? (
          <p>Aucun spectateur</p>
        ) : (
          <ul className="qn-stage-list">
            {audience.map((p) => (
              <li key={p.userId}>
                <Avatar name={p.username} src={p.avatar} size={32} />
                <span>{p.username}</span>
                {moderator && p.userId !== meId && (
                  <button type="button" onClick={() => invite(p.userId, p.username)}>
                    Inviter {p.username} à parler
                  </button>
                )}
              </li>
            ))}
          </ul>
        )}
      </section>
      <section aria-label="Mains levées">
        <h2>Mains levées ({stage.hands.length})</h2>
        <ul className="qn-stage-list">
          {stage.hands.map((h) => (
            <li key={h.user_id}>
              <span>✋ {h.username}</span>
              {moderator && (
                <button type="button" aria-label={`Inviter ${h.username}`} onClick={() => invite(h.user_id, h.username)}>
                  Inviter
                </button>
              )}
            </li>
          ))}
        </ul>
      </section>
      <div className="qn-voice-controls" role="toolbar" aria-label="Contrôles de la scène">
        {stage.isSpeaker ? (
          <button type="button" onClick={() => send({ type: 'STAGE_LEAVE_SPEAKER' })}>
            Quitter la scène
          </button>
        ) : (
          <>
            <button
              type="button"
              disabled={stage.requestPending}
              onClick={() => {
                setStage((s) => (stageRef.current = { ...s, requestPending: true }));
                send({ type: 'STAGE_REQUEST_SPEAK' });
                toast('Demande envoyée aux modérateurs', { duration: 2500 });
              }}
            >
              {stage.requestPending ? 'Demande envoyée...' : 'Demander à parler'}
            </button>
            <button
              type="button"
              onClick={() => {
                const raised = !stage.handRaised;
                setStage((s) => (stageRef.current = { ...s, handRaised: raised, requestPending: raised && s.requestPending }));
                send({ type: 'STAGE_HAND_RAISE', raised });
              }}
            >
              {stage.handRaised ? 'Baisser la main' : 'Lever la main'}
            </button>
            {moderator && (
              <button type="button" onClick={() => invite(meId, me?.username ?? '')}>
                Prendre la parole
              </button>
            )}
          </>
        )}
      </div>
    </section>
  );
}
