import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { postVoiceMessage, messagesPath } from './composerApi';
import { VOICE_MAX_SECONDS, minutesSeconds } from './limits';
import { VOICE_UNAVAILABLE, voiceFileName } from './voice';
import { uploadFile } from '../upload';
import { recordMicrophone, RecordingUnavailableError, type AudioRecorder } from '../../shared/recording/audioRecorder';

interface Props {
  serverId: string;
  channelId: string;
  /** the messages path when it is neither a channel's nor a direct conversation's (a group's) */
  path?: string;
  onClose: () => void;
}

type Phase =
  | { kind: 'starting' }
  | { kind: 'recording'; seconds: number }
  | { kind: 'finishing' }
  | { kind: 'preview'; blob: Blob; objectUrl: string; seconds: number };

/** Opened by the "Message vocal" button; recording starts at once. */
export function VoiceRecorder({ serverId, channelId, path, onClose }: Props) {
  const [phase, setPhase] = useState<Phase>({ kind: 'starting' });
  const [sending, setSending] = useState(false);
  const recorder = useRef<AudioRecorder | null>(null);
  const finishing = useRef(false);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;
  const gone = useRef(false);

  const finish = useRef(async () => {
    const rec = recorder.current;
    if (!rec || finishing.current) return;
    finishing.current = true;
    setPhase({ kind: 'finishing' });
    try {
      const { blob, seconds } = await rec.stop();
      if (gone.current) return;
      const whole = Math.min(VOICE_MAX_SECONDS, Math.round(seconds));
      setPhase({ kind: 'preview', blob, objectUrl: URL.createObjectURL(blob), seconds: whole });
    } catch {
      if (gone.current) return;
      toast.error(VOICE_UNAVAILABLE);
      onCloseRef.current();
    }
  });

  useEffect(() => {
    gone.current = false;
    let tick: ReturnType<typeof setInterval> | undefined;
    const fail = () => {
      if (gone.current) return;
      toast.error(VOICE_UNAVAILABLE);
      onCloseRef.current();
    };

    (async () => {
      let rec: AudioRecorder;
      try {
        rec = await recordMicrophone({ timesliceMs: 100, onError: fail });
      } catch (error) {
        // a refused microphone just closes the recorder; anything else says why
        if (error instanceof RecordingUnavailableError) fail();
        else if (!gone.current) onCloseRef.current();
        return;
      }
      if (gone.current || finishing.current) {
        rec.cancel();
        return;
      }
      recorder.current = rec;
      setPhase({ kind: 'recording', seconds: 0 });
      tick = setInterval(() => {
        const seconds = Math.floor(rec.elapsed());
        if (seconds >= VOICE_MAX_SECONDS) {
          clearInterval(tick);
          void finish.current();
          return;
        }
        setPhase((p) => (p.kind === 'recording' ? { kind: 'recording', seconds } : p));
      }, 250);
    })();

    return () => {
      gone.current = true;
      clearInterval(tick);
      if (!finishing.current) recorder.current?.cancel();
    };
  }, []);

  useEffect(() => {
    if (phase.kind !== 'preview') return;
    return () => URL.revokeObjectURL(phase.objectUrl);
  }, [phase]);

  const stop = () => void finish.current();
  const cancelRecording = () => {
    finishing.current = true;
    recorder.current?.cancel();
    onClose();
  };

  const send = async () => {
    if (phase.kind !== 'preview' || sending) return;
    setSending(true);
    try {
      const base = path ?? messagesPath(serverId, channelId);
      const { id } = await postVoiceMessage(serverId, channelId, `🎤 Message vocal (${minutesSeconds(phase.seconds)})`, base);
      const form = new FormData();
      form.append('file', new File([phase.blob], voiceFileName(phase.blob.type), { type: phase.blob.type }));
      await uploadFile(`${base}/${id}/attachments`, form, phase.blob.size);
      onClose();
    } catch {
      toast.error("Erreur lors de l'envoi du message vocal");
      setSending(false);
    }
  };

  if (phase.kind === 'preview') {
    return (
      <div className="qn-voice" role="group" aria-label="Message vocal">
        <span>Message vocal — durée {minutesSeconds(phase.seconds)}</span>
        <audio src={phase.objectUrl} controls />
        <button type="button" aria-label="Envoyer le message vocal" disabled={sending} onClick={() => void send()}>
          Envoyer
        </button>
        <button type="button" aria-label="Annuler et supprimer le message vocal" onClick={onClose}>
          ✕
        </button>
      </div>
    );
  }
  const seconds = phase.kind === 'recording' ? phase.seconds : 0;
  return (
    <div className="qn-voice" role="group" aria-label="Enregistrement">
      <span className="qn-voice-dot" aria-hidden />
      <span className="qn-voice-timer">{minutesSeconds(seconds)}</span>
      <span className="qn-voice-bar" aria-hidden>
        <span style={{ width: `${(seconds / VOICE_MAX_SECONDS) * 100}%` }} />
      </span>
      <button type="button" aria-label="Arrêter l'enregistrement" disabled={phase.kind !== 'recording'} onClick={stop}>
        ■
      </button>
      <button type="button" aria-label="Annuler l'enregistrement" onClick={cancelRecording}>
        ✕
      </button>
    </div>
  );
}
