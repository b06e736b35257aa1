// Block structure of a message: one rule per line, the first that applies wins.

export type Block =
  | { kind: 'code'; language: string; code: string }
  | { kind: 'quote'; text: string }
  | { kind: 'heading'; level: 1 | 2 | 3; text: string }
  | { kind: 'bullets'; items: string[] }
  | { kind: 'numbered'; items: string[] }
  | { kind: 'blank' }
  | { kind: 'line'; text: string };

const BULLET = /^[*-] /;
const NUMBERED = /^\d+\. /;

export function parseBlocks(content: string): Block[] {
  const lines = content.split('\n');
  const blocks: Block[] = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i]!;
    if (line.startsWith('```')) {
      const language = line.slice(3).trim();
      let end = i + 1;
      while (end < lines.length && !lines[end]!.startsWith('```')) end++;
      blocks.push({ kind: 'code', language, code: lines.slice(i + 1, end).join('\n') });
      i = end + 1;
    } else if (line.startsWith('> ')) {
      blocks.push({ kind: 'quote', text: line.slice(2) });
      i++;
    } else if (line.startsWith('### ') || line.startsWith('## ') || line.startsWith('# ')) {
      const level = line.indexOf(' ') as 1 | 2 | 3;
      blocks.push({ kind: 'heading', level, text: line.slice(level + 1) });
      i++;
    } else if (BULLET.test(line) || NUMBERED.test(line)) {
      const pattern = BULLET.test(line) ? BULLET : NUMBERED;
      const items: string[] = [];
      while (i < lines.length && pattern.test(lines[i]!)) {
        items.push(lines[i]!.replace(pattern, ''));
        i++;
      }
      blocks.push(pattern === BULLET ? { kind: 'bullets', items } : { kind: 'numbered', items });
    } else if (line.trim() === '') {
      blocks.push({ kind: 'blank' });
      i++;
    } else {
      blocks.push({ kind: 'line', text: line });
      i++;
    }
  }
  return blocks;
}
