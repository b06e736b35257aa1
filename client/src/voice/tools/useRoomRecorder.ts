import { useCallback, useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import type { Recording } from '../../shared/recording/audioRecorder';
import { recordingSupported } from '../../shared/recording/recordingPath';
import { startStreamRecorder, type StreamRecorder } from '../../shared/recording/streamRecorder';
import { useVoiceStore } from '../voiceStore';
import { recordingFileName } from './recordingModel';

export const CAMERA_LEFT_OUT = "La caméra ne peut pas être enregistrée ici : seul le son est enregistré";

function download({ blob, type }: Recording) {
  if (!blob.size) return void toast.error("L'enregistrement est vide");
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = recordingFileName(type, new Date());
  a.click();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

/** The local recording of my outgoing stream: started by the button, saved on stop or when the view goes. */
export function useRoomRecorder() {
  const localStream = useVoiceStore((s) => s.localStream);
  const rec = useRef<StreamRecorder | null>(null);
  const mounted = useRef(true);
  const [state, setState] = useState<'off' | 'starting' | 'on'>('off');

  const stop = useCallback(() => {
    const r = rec.current;
    rec.current = null;
    if (mounted.current) setState('off');
    r?.stop().then(download, () => toast.error("L'enregistrement a échoué"));
  }, []);

  const start = async () => {
    if (!localStream || state !== 'off') return;
    setState('starting');
    const camera = localStream.getVideoTracks().some((t) => t.readyState !== 'ended');
    let r: StreamRecorder;
    try {
      r = await startStreamRecorder(localStream, {
        timesliceMs: 1000,
        onError: () => {
          if (rec.current !== r) return;
          rec.current = null;
          if (mounted.current) setState('off');
          toast.error("L'enregistrement s'est interrompu");
        },
      });
    } catch {
      if (mounted.current) setState('off');
      toast.error("Impossible de démarrer l'enregistrement");
      return;
    }
    // the view went while the recorder was starting: nothing was recorded yet
    if (!mounted.current) return r.cancel();
    rec.current = r;
    setState('on');
    toast.success('Enregistrement démarré');
    if (camera && !r.video) toast(CAMERA_LEFT_OUT);
  };

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      stop();
    };
  }, [stop]);

  return { on: state === 'on', starting: state === 'starting', start, stop, available: !!localStream && recordingSupported() };
}
