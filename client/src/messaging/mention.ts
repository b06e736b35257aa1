/** Inserts text at the composer's caret and lets the composer see the change as typing. */
export function insertMention(text: string, doc: Document = document): boolean {
  const area = doc.querySelector<HTMLTextAreaElement>('textarea[data-message-input]');
  if (!area) return false;
  const start = area.selectionStart ?? area.value.length;
  const end = area.selectionEnd ?? start;
  const value = area.value.slice(0, start) + text + area.value.slice(end);
  // React tracks the value through the prototype setter; a plain assignment would be ignored.
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')?.set?.call(area, value);
  area.focus();
  area.setSelectionRange(start + text.length, start + text.length);
  area.dispatchEvent(new Event('input', { bubbles: true }));
  return true;
}
