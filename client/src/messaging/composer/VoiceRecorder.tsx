import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { postVoiceMessage, messagesPath } from './composerApi';
import { VOICE_MAX_SECONDS, minutesSeconds } from './limits';
import { pickVoiceType, voiceFileName } from './voice';
import { uploadFile } from '../upload';

interface Props {
  serverId: string;
  channelId: string;
  onClose: () => void;
}

type Phase = { kind: 'starting' } | { kind: 'recording'; seconds: number } | { kind: 'preview'; blob: Blob; url: string; seconds: number };

/** Opened by the "Message vocal" button; recording starts at once. */
export function VoiceRecorder({ serverId, channelId, onClose }: Props) {
  const [phase, setPhase] = useState<Phase>({ kind: 'starting' });
  const [sending, setSending] = useState(false);
  const recorder = useRef<MediaRecorder | null>(null);
  const stream = useRef<MediaStream | null>(null);
  const chunks = useRef<Blob[]>([]);
  const startedAt = useRef(0);
  const discard = useRef(false);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;

  useEffect(() => {
    let cancelled = false;
    let tick: ReturnType<typeof setInterval> | undefined;
    const stopTracks = () => stream.current?.getTracks().forEach((t) => t.stop());

    (async () => {
      let media: MediaStream;
      try {
        media = await navigator.mediaDevices.getUserMedia({ audio: true });
      } catch {
        // a refused microphone just closes the recorder
        if (!cancelled) onCloseRef.current();
        return;
      }
      if (cancelled) {
        media.getTracks().forEach((t) => t.stop());
        return;
      }
      stream.current = media;
      const type = pickVoiceType((t) => MediaRecorder.isTypeSupported?.(t) ?? false);
      const rec = type ? new MediaRecorder(media, { mimeType: type }) : new MediaRecorder(media);
      recorder.current = rec;
      rec.ondataavailable = (e) => {
        if (e.data.size) chunks.current.push(e.data);
      };
      rec.onstop = () => {
        clearInterval(tick);
        stopTracks();
        if (discard.current || cancelled) return;
        const seconds = Math.min(VOICE_MAX_SECONDS, Math.round((Date.now() - startedAt.current) / 1000));
        const blob = new Blob(chunks.current, { type: rec.mimeType || type || 'audio/webm' });
        setPhase({ kind: 'preview', blob, url: URL.createObjectURL(blob), seconds });
      };
      startedAt.current = Date.now();
      rec.start(100);
      setPhase({ kind: 'recording', seconds: 0 });
      tick = setInterval(() => {
        const seconds = Math.floor((Date.now() - startedAt.current) / 1000);
        if (seconds >= VOICE_MAX_SECONDS) {
          if (rec.state !== 'inactive') rec.stop();
          return;
        }
        setPhase((p) => (p.kind === 'recording' ? { kind: 'recording', seconds } : p));
      }, 250);
    })();

    return () => {
      cancelled = true;
      clearInterval(tick);
      if (recorder.current && recorder.current.state !== 'inactive') recorder.current.stop();
      stopTracks();
    };
  }, []);

  useEffect(() => {
    if (phase.kind !== 'preview') return;
    return () => URL.revokeObjectURL(phase.url);
  }, [phase]);

  const stop = () => {
    if (recorder.current && recorder.current.state !== 'inactive') recorder.current.stop();
  };
  const cancelRecording = () => {
    discard.current = true;
    stop();
    onClose();
  };

  const send = async () => {
    if (phase.kind !== 'preview' || sending) return;
    setSending(true);
    try {
      const { id } = await postVoiceMessage(serverId, channelId, `🎤 Message vocal (${minutesSeconds(phase.seconds)})`);
      const form = new FormData();
      form.append('file', new File([phase.blob], voiceFileName(phase.blob.type), { type: phase.blob.type }));
      await uploadFile(`${messagesPath(serverId, channelId)}/${id}/attachments`, form, phase.blob.size);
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
        <audio src={phase.url} controls />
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
      <button type="button" aria-label="Arrêter l'enregistrement" onClick={stop}>
        ■
      </button>
      <button type="button" aria-label="Annuler l'enregistrement" onClick={cancelRecording}>
        ✕
      </button>
    </div>
  );
}
