import type { Message } from './messageStore';

export interface ChannelLike {
  id: string;
  name: string;
  type?: string;
  archived?: boolean;
  hidden?: boolean;
}

/** The channel to open when the route names only the server; null means the welcome page. */
export function pickChannel(channels: ChannelLike[], lastId: string | null): string | null {
  const eligible = channels.filter((c) => !c.archived && !c.hidden && ['text', 'announcement', 'forum'].includes(c.type ?? 'text'));
  if (lastId && eligible.some((c) => c.id === lastId)) return lastId;
  return eligible.find((c) => c.type === 'text' || c.type === 'announcement')?.id ?? null;
}

export function typingLine(names: string[]): string | null {
  if (names.length === 0) return null;
  if (names.length === 1) return `${names[0]} est en train d'écrire…`;
  if (names.length <= 3) return `${names.join(', ')} écrivent…`;
  return 'Plusieurs personnes écrivent…';
}

export function slowBadge(seconds: number): string {
  if (seconds >= 3600) return `${Math.floor(seconds / 3600)}h`;
  if (seconds >= 60) return `${Math.floor(seconds / 60)}m`;
  return `${seconds}s`;
}

const two = (n: number) => String(n).padStart(2, '0');
const localStamp = (d: Date) => `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;

/** The text export of the loaded messages, oldest first. */
export function exportText(channelName: string, messages: Message[], now = new Date()): string {
  const sorted = [...messages].sort((a, b) => Date.parse(a.created_at ?? '') - Date.parse(b.created_at ?? ''));
  const lines = [`# Conversation — #${channelName}`, `# Exporté le ${localStamp(now)}`, `# ${sorted.length} message(s)`, ''];
  for (const m of sorted) {
    const t = m.created_at ? localStamp(new Date(m.created_at)) : '';
    const who = m.author_username || 'inconnu';
    if (m.content) lines.push(`[${t}] ${who}: ${m.content}`);
    for (const a of m.attachments ?? []) lines.push(`[${t}] ${who}: [Pièce jointe: ${a.filename || a.url}]`);
  }
  return lines.join('\n');
}

export const exportFileName = (channelName: string, now = new Date()) => `quillnest-${channelName}-${now.toISOString().slice(0, 10)}.txt`;
