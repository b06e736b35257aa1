import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { useQueryClient } from '@tanstack/react-query';
import { Circle, Music, PenTool } from 'lucide-react';
import { useGatewayStore } from '../../core/gateway/gateway';
import { useAuthStore } from '../../core/session/authStore';
import { useVoiceStore } from '../voiceStore';
import { pickMimeType, recordingAvailable, recordingFileName } from './recordingModel';
import { SoundboardPanel, fetchSounds } from './SoundboardPanel';
import { playSound, soundboardKey, storedVolume } from './soundboardModel';
import { Whiteboard } from './Whiteboard';
import './tools.css';

function useRecorder() {
  const localStream = useVoiceStore((s) => s.localStream);
  const rec = useRef<{ recorder: MediaRecorder; chunks: Blob[]; type: string } | null>(null);
  const [on, setOn] = useState(false);
  const stop = () => {
    const r = rec.current;
    rec.current = null;
    setOn(false);
    if (!r) return;
    r.recorder.onstop = () => {
      const type = r.type || 'audio/webm';
      const url = URL.createObjectURL(new Blob(r.chunks, { type }));
      const a = document.createElement('a');
      a.href = url;
      a.download = recordingFileName(type, new Date());
      a.click();
      setTimeout(() => URL.revokeObjectURL(url), 0);
    };
    if (r.recorder.state !== 'inactive') r.recorder.stop();
  };
  const start = () => {
    if (!localStream) return;
    try {
      const type = pickMimeType((t) => MediaRecorder.isTypeSupported(t));
      // the audio only: the recorded types are audio ones
      const recorder = new MediaRecorder(new MediaStream(localStream.getAudioTracks()), type ? { mimeType: type } : undefined);
      const chunks: Blob[] = [];
      recorder.ondataavailable = (e) => e.data.size && chunks.push(e.data);
      recorder.start(1000);
      rec.current = { recorder, chunks, type };
      setOn(true);
      toast.success('Enregistrement démarré');
    } catch {
      toast.error("Impossible de démarrer l'enregistrement");
    }
  };
  // leaving the view stops and saves
  useEffect(() => () => stop(), []);
  return { on, start, stop, available: recordingAvailable() && !!localStream };
}

/** The joined view's tools: recording, soundboard and whiteboard, and the plays of the others' sounds. */
export function RoomTools({ serverId, channelId }: { serverId: string; channelId: string }) {
  const [panel, setPanel] = useState<'sounds' | 'board' | null>(null);
  const queryClient = useQueryClient();
  const recorder = useRecorder();

  useEffect(
    () =>
      useGatewayStore.getState().on('SOUNDBOARD_PLAY', (m) => {
        if (String(m.channel_id ?? '') !== channelId || String(m.user_id ?? '') === useAuthStore.getState().user?.id) return;
        const soundId = String(m.sound_id ?? '');
        queryClient
          .fetchQuery({ queryKey: soundboardKey(serverId), queryFn: () => fetchSounds(serverId), staleTime: 60_000 })
          .then((list) => {
            const sound = list.find((s) => String(s.id) === soundId);
            if (sound) playSound(sound.url, storedVolume());
          })
          .catch(() => {});
      }),
    [serverId, channelId, queryClient],
  );

  return (
    <>
      {recorder.available && (
        <button type="button" onClick={recorder.on ? recorder.stop : recorder.start} aria-pressed={recorder.on}>
          <Circle size={18} aria-hidden="true" />
          {recorder.on ? "Arrêter l'enregistrement" : 'Enregistrer'}
        </button>
      )}
      <button type="button" aria-pressed={panel === 'sounds'} onClick={() => setPanel((p) => (p === 'sounds' ? null : 'sounds'))}>
        <Music size={18} aria-hidden="true" />
        Soundboard
      </button>
      <button type="button" aria-pressed={panel === 'board'} onClick={() => setPanel('board')}>
        <PenTool size={18} aria-hidden="true" />
        Tableau blanc
      </button>
      {panel === 'sounds' && <SoundboardPanel serverId={serverId} channelId={channelId} onClose={() => setPanel(null)} />}
      {panel === 'board' && <Whiteboard channelId={channelId} onClose={() => setPanel(null)} />}
    </>
  );
}
