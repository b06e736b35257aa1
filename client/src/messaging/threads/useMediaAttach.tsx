import { useRef, useState, type ClipboardEvent, type DragEvent } from 'react';
import { ImagePlus, Loader2 } from 'lucide-react';
import { uploadFile } from '../upload';
import { sideCalls } from '../sideApi';

export const MEDIA_TYPES = ['image/jpeg', 'image/png', 'image/gif', 'image/webp', 'video/mp4', 'video/webm', 'video/quicktime'];

/** Attach by button, paste (first image) or drop (first image or video); the answer's address goes to `onUrl`. */
export function useMediaAttach(serverId: string, channelId: string, onUrl: (url: string) => void) {
  const input = useRef<HTMLInputElement>(null);
  const [busy, setBusy] = useState(false);
  const send = (file: File) => {
    const form = new FormData();
    form.append('file', file);
    setBusy(true);
    uploadFile<{ url?: string }>(sideCalls.uploadPath(serverId, channelId), form, file.size)
      .then((r) => r.url && onUrl(r.url))
      .catch(() => undefined)
      .finally(() => setBusy(false));
  };
  const button = (
    <>
      <button type="button" className="qn-attach" aria-label="Joindre une image ou vidéo" title="Joindre une image ou vidéo" disabled={busy} onClick={() => input.current?.click()}>
        {busy ? <Loader2 size={16} className="qn-spin" aria-hidden="true" /> : <ImagePlus size={16} aria-hidden="true" />}
      </button>
      <input
        ref={input}
        type="file"
        hidden
        accept={MEDIA_TYPES.join(',')}
        onChange={(e) => {
          const f = e.target.files?.[0];
          e.target.value = '';
          if (f) send(f);
        }}
      />
    </>
  );
  return {
    button,
    busy,
    onPaste: (e: ClipboardEvent) => {
      const f = [...e.clipboardData.files].find((x) => x.type.startsWith('image/'));
      if (!f) return;
      e.preventDefault();
      send(f);
    },
    onDrop: (e: DragEvent) => {
      const f = [...e.dataTransfer.files].find((x) => x.type.startsWith('image/') || x.type.startsWith('video/'));
      if (!f) return;
      e.preventDefault();
      send(f);
    },
    onDragOver: (e: DragEvent) => {
      if ([...e.dataTransfer.types].includes('Files')) e.preventDefault();
    },
  };
}
