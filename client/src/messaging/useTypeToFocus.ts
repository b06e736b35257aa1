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

/**
 * The composer that takes what is typed or pasted outside any text area: the thread composer when one is
 * shown, else an open forum post's reply box, else the first in the page, which is the main view's (the split
 * pane comes after it).
 */
export function composerTarget(doc: Document = document): HTMLTextAreaElement | null {
  return (
    doc.querySelector<HTMLTextAreaElement>('[data-composer="thread"] textarea, textarea[data-composer="thread"]') ??
    doc.querySelector<HTMLTextAreaElement>('textarea[data-composer="forum-reply"]') ??
    doc.querySelector<HTMLTextAreaElement>('textarea[data-message-input]')
  );
}

/** A printable key pressed anywhere lands in the thread composer when one is shown, else the main one. */
export function useTypeToFocus(enabled = true) {
  useEffect(() => {
    if (!enabled || !finePointer()) return;
    const onKey = (e: KeyboardEvent) => {
      if (!typesIntoComposer(e)) return;
      // focusing before the default action lets the character land in the text area
      composerTarget()?.focus();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [enabled]);
}
