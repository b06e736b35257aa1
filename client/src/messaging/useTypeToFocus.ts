import { useEffect } from 'react';

export const finePointer = () => window.matchMedia?.('(pointer: fine)').matches ?? false;

function typingElsewhere(doc: Document): boolean {
  const el = doc.activeElement as HTMLElement | null;
  if (el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.tagName === 'SELECT')) return true;
  if (el && (el.isContentEditable || el.closest('[contenteditable=""], [contenteditable="true"]'))) return true;
  return !!doc.querySelector('[role="dialog"], [role="alertdialog"], [role="menu"], dialog[open]');
}

/** Whether this key press should move the focus into a composer. */
export function typesIntoComposer(e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey'>, doc: Document = document): boolean {
  if (e.ctrlKey || e.metaKey || e.altKey) return false;
  if ([...e.key].length !== 1 || e.key === ' ' || e.key === '?') return false;
  return !typingElsewhere(doc);
}

/** A printable key pressed anywhere lands in the thread composer when one is shown, else the main one. */
export function useTypeToFocus(enabled = true) {
  useEffect(() => {
    if (!enabled || !finePointer()) return;
    const onKey = (e: KeyboardEvent) => {
      if (!typesIntoComposer(e)) return;
      const target =
        document.querySelector<HTMLTextAreaElement>('[data-composer="thread"] textarea, textarea[data-composer="thread"]') ??
        document.querySelector<HTMLTextAreaElement>('textarea[data-message-input]');
      // focusing before the default action lets the character land in the text area
      target?.focus();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [enabled]);
}
