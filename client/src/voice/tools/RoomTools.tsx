import { useEffect, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { Circle, Music, PenTool } from 'lucide-react';
import { useGatewayStore } from '../../core/gateway/gateway';
import { useAuthStore } from '../../core/session/authStore';
import { SoundboardPanel, fetchSounds } from './SoundboardPanel';
import { playSound, soundboardKey, storedVolume } from './soundboardModel';
import { useRoomRecorder } from './useRoomRecorder';
import { Whiteboard } from './Whiteboard';
import './tools.css';

/** The joined view's tools: recording, soundboard and whiteboard, and the plays of the others' sounds. */
export function RoomTools({ serverId, channelId }: { serverId: string; channelId: string }) {
  const [panel, setPanel] = useState<'sounds' | 'board' | null>(null);
  const queryClient = useQueryClient();
  const recorder = useRoomRecorder();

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
        <button type="button" onClick={recorder.on ? recorder.stop : () => void recorder.start()} aria-pressed={recorder.on} disabled={recorder.starting}>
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
