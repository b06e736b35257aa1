import { useCallback, useEffect, useRef, useState, type ChangeEvent, type ClipboardEvent as ReactClipboardEvent, type DragEvent, type RefObject } from 'react';
import toast from 'react-hot-toast';
import { composerTarget } from '../useTypeToFocus';
import { filesOf, prepareBatch, releasePreviews, toPending, type PendingAttachment } from './attachments';
import { SAVING_NOTICE_ABOVE, formatSize, refusalText } from './limits';

/**
 * The files waiting to go with the next message, from the picker, a paste anywhere on the page or a drop.
 * Their previews are released when they leave and when the composer goes away.
 * `area` is this composer's text area: a paste into it is its own, a paste elsewhere on the page goes to
 * one composer only (see composerTarget), so the split view never attaches a file twice.
 */
export function useAttachments(area: RefObject<HTMLTextAreaElement | null>) {
  const [attachments, setAttachments] = useState<PendingAttachment[]>([]);
  const attachmentsRef = useRef(attachments);
  attachmentsRef.current = attachments;
  useEffect(() => () => releasePreviews(attachmentsRef.current), []);

  const addFiles = useCallback(async (files: File[]) => {
    if (!files.length) return;
    const batch = await prepareBatch(files);
    if (batch.refused.length) toast.error(refusalText(batch.refused));
    if (batch.saving > SAVING_NOTICE_ABOVE) {
      const before = batch.accepted.reduce((n, f) => n + f.size, 0) + batch.saving;
      const after = before - batch.saving;
      toast.success(`Photo optimisée : ${formatSize(before)} → ${formatSize(after)}`, { duration: 3000 });
    }
    if (batch.accepted.length) setAttachments((list) => [...list, ...batch.accepted.map(toPending)]);
  }, []);

  /** Whether files arriving outside any composer are this one's. */
  const takesPageFiles = useCallback(() => !!area.current && composerTarget() === area.current, [area]);

  useEffect(() => {
    const onPaste = (e: ClipboardEvent) => {
      // a paste into a text area was taken there (and prevented) before it reached the document
      if (e.defaultPrevented || !takesPageFiles()) return;
      const files = filesOf(e.clipboardData);
      if (!files.length) return;
      e.preventDefault();
      void addFiles(files);
    };
    document.addEventListener('paste', onPaste);
    return () => document.removeEventListener('paste', onPaste);
  }, [addFiles, takesPageFiles]);

  const remove = (index: number) =>
    setAttachments((list) => {
      releasePreviews([list[index]!]);
      return list.filter((_, i) => i !== index);
    });
  const setLifetime = (index: number, hours: number | null) =>
    setAttachments((list) => list.map((p, j) => (j === index ? { ...p, ttlHours: hours } : p)));
  const clear = useCallback(
    () =>
      setAttachments((list) => {
        releasePreviews(list);
        return [];
      }),
    [],
  );

  /** The file input's change. */
  const pick = (e: ChangeEvent<HTMLInputElement>) => {
    const files = Array.from(e.target.files ?? []);
    e.target.value = '';
    void addFiles(files);
  };
  /** A drop on the composer; anything but files is left to the browser. */
  const drop = (e: DragEvent) => {
    const files = filesOf(e.dataTransfer);
    if (!files.length) return;
    e.preventDefault();
    void addFiles(files);
  };

  /** The text area's paste: its files are this composer's, and are not inserted as text. */
  const paste = (e: ReactClipboardEvent<HTMLTextAreaElement>) => {
    const files = filesOf(e.clipboardData);
    if (!files.length) return;
    e.preventDefault();
    void addFiles(files);
  };

  return { attachments, addFiles, remove, setLifetime, clear, pick, drop, paste, takesPageFiles };
}
