export interface Edit {
  text: string;
  selStart: number;
  selEnd: number;
}

/** Wraps the selection; with nothing selected "texte" goes between the markers, selected. */
export function wrapSelection(text: string, start: number, end: number, before: string, after: string): Edit {
  const inner = start === end ? 'texte' : text.slice(start, end);
  return {
    text: text.slice(0, start) + before + inner + after + text.slice(end),
    selStart: start + before.length,
    selEnd: start + before.length + inner.length,
  };
}

export const FORMATS = {
  bold: ['**', '**'],
  italic: ['*', '*'],
  underline: ['__', '__'],
  strike: ['~~', '~~'],
  code: ['`', '`'],
  codeBlock: ['```\n', '\n```'],
  quote: ['> ', ''],
} as const satisfies Record<string, readonly [string, string]>;

export type FormatName = keyof typeof FORMATS;

export const applyFormat = (text: string, start: number, end: number, name: FormatName): Edit =>
  wrapSelection(text, start, end, FORMATS[name][0], FORMATS[name][1]);

/** null when the URL field is empty or still the bare prefix. */
export function insertLink(text: string, start: number, end: number, label: string, url: string): Edit | null {
  const u = url.trim();
  if (!u || u === 'https://') return null;
  const link = `[${label}](${u})`;
  const pos = start + link.length;
  return { text: text.slice(0, start) + link + text.slice(end), selStart: pos, selEnd: pos };
}

/** Inserts at the caret (replacing a selection) and puts the caret after it. */
export function insertAt(text: string, start: number, end: number, insert: string): Edit {
  const pos = start + insert.length;
  return { text: text.slice(0, start) + insert + text.slice(end), selStart: pos, selEnd: pos };
}
