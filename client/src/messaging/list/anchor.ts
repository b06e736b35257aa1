/** A row of the list and where it stood, to put it back there after the drawn rows change above it. */
export type Anchor = { id: string | null; offset: number; height: number };

/**
 * The first row still visible at the top of the list, and its distance from the list's top. The topmost drawn row is
 * passed over when the next one is visible too: rows arriving above may take its header or day divider away.
 */
export function captureAnchor(el: HTMLElement): Anchor {
  const box = el.getBoundingClientRect();
  const rows = el.querySelectorAll<HTMLElement>('[data-msg-row]');
  for (let i = 0; i < rows.length; i++) {
    const r = rows[i]!.getBoundingClientRect();
    if (r.bottom <= box.top) continue;
    const next = i === 0 ? rows[1]?.getBoundingClientRect() : undefined;
    const [row, rect] = next && next.top < box.bottom ? [rows[1]!, next] : [rows[i]!, r];
    return { id: row.id, offset: rect.top - box.top, height: el.scrollHeight };
  }
  return { id: null, offset: 0, height: el.scrollHeight };
}

/**
 * Puts that row back where it was. Going by the row rather than by the growth of the list keeps the
 * place even when the store drops newer messages to make room for the older ones.
 */
export function restoreAnchor(el: HTMLElement, anchor: Anchor) {
  const row = anchor.id ? document.getElementById(anchor.id) : null;
  const delta =
    row && el.contains(row) ? row.getBoundingClientRect().top - el.getBoundingClientRect().top - anchor.offset : el.scrollHeight - anchor.height;
  // Writing scrollTop, even unchanged, would stop a smooth scroll under way.
  if (Math.abs(delta) >= 0.5) el.scrollTop += delta;
}
