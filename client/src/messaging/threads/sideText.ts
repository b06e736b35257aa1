import type { KeyboardEvent } from 'react';
import { applyFormat, type FormatName } from '../composer/formatting';

/** The composer's formatting shortcuts in any text area: Ctrl+B, Ctrl+I, Ctrl+U, Ctrl+Shift+X. Returns whether it acted. */
export function formatShortcut(e: KeyboardEvent<HTMLTextAreaElement>, set: (text: string) => void): boolean {
  const key = e.key.toLowerCase();
  let name: FormatName | null = null;
  if (e.ctrlKey && !e.altKey && !e.shiftKey) name = key === 'b' ? 'bold' : key === 'i' ? 'italic' : key === 'u' ? 'underline' : null;
  else if (e.ctrlKey && e.shiftKey && !e.altKey && key === 'x') name = 'strike';
  if (!name) return false;
  e.preventDefault();
  const ta = e.currentTarget;
  const edit = applyFormat(ta.value, ta.selectionStart, ta.selectionEnd, name);
  set(edit.text);
  requestAnimationFrame(() => ta.setSelectionRange(edit.selStart, edit.selEnd));
  return true;
}

/** Appends an uploaded address to a text, on a new line when the text is not empty. */
export const appendUrl = (text: string, url: string) => (text ? `${text}\n${url}` : url);
