import { useCallback, useEffect, useRef, useState } from 'react';
import { useDraftsStore } from '../draftsStore';

/**
 * The composer's text and the channel's draft: what is typed is saved at once, a failed send's text comes back
 * when the composer is empty, and `load` shows the draft of the channel now shown.
 */
export function useDraftSync(channelId: string) {
  const [text, setText] = useState(() => useDraftsStore.getState().drafts[channelId] ?? '');
  const textRef = useRef(text);
  textRef.current = text;
  const draft = useDraftsStore((s) => s.drafts[channelId]);

  useEffect(() => {
    // a failed send puts the text back as the draft
    if (draft && draft.trim() && textRef.current === '') setText(draft);
  }, [draft]);

  /** Shows `value` and keeps it as the draft. */
  const keep = useCallback(
    (value: string) => {
      setText(value);
      useDraftsStore.getState().setDraft(channelId, value);
    },
    [channelId],
  );
  /** Empties the text and drops the draft. */
  const clear = useCallback(() => {
    setText('');
    useDraftsStore.getState().clearDraft(channelId);
  }, [channelId]);
  const load = useCallback(() => setText(useDraftsStore.getState().drafts[channelId] ?? ''), [channelId]);

  return { text, setText, keep, clear, load };
}
