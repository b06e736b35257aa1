import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { applyFormat, type FormatName } from '../../messaging';

const SHORTCUTS: Record<string, FormatName> = { b: 'bold', i: 'italic', u: 'underline' };

/** One line of text, sent encrypted; no files, replies or edits here. */
export function EncryptedComposer({ partnerName, sending, onSend }: { partnerName: string; sending: boolean; onSend: (text: string) => Promise<boolean> }) {
  const [text, setText] = useState('');
  const field = useRef<HTMLInputElement>(null);
  const selection = useRef<[number, number] | null>(null);

  useEffect(() => field.current?.focus(), []);
  useEffect(() => {
    const el = field.current;
    if (el && selection.current) el.setSelectionRange(...selection.current);
    selection.current = null;
  }, [text]);

  const submit = async () => {
    if (!text.trim() || sending) return;
    if (await onSend(text)) setText('');
  };

  const keyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    const key = e.key.toLowerCase();
    const format = e.ctrlKey && !e.altKey ? (e.shiftKey ? (key === 'x' ? 'strike' : undefined) : SHORTCUTS[key]) : undefined;
    if (format) {
      e.preventDefault();
      const el = e.currentTarget;
      const edit = applyFormat(text, el.selectionStart ?? text.length, el.selectionEnd ?? text.length, format);
      selection.current = [edit.selStart, edit.selEnd];
      setText(edit.text);
      return;
    }
    // a single line: Shift+Enter must not submit the form either
    if (e.key === 'Enter') {
      e.preventDefault();
      if (!e.shiftKey) void submit();
    }
  };

  const placeholder = `Message chiffré à @${partnerName}`;
  return (
    <form
      className="qn-e2e-composer"
      onSubmit={(e) => {
        e.preventDefault();
        void submit();
      }}
    >
      <input ref={field} type="text" value={text} placeholder={placeholder} aria-label={placeholder} onChange={(e) => setText(e.target.value)} onKeyDown={keyDown} />
      <button type="submit" disabled={!text.trim() || sending}>
        {sending ? '…' : 'Envoyer'}
      </button>
    </form>
  );
}
