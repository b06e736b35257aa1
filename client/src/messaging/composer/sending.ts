import { builtinOutcome } from './commands';
import { MAX_LENGTH } from './limits';

export type SendPlan =
  | { kind: 'blocked' }
  | { kind: 'tooLong'; length: number }
  | { kind: 'edit'; messageId: string; text: string }
  | { kind: 'endEdit' }
  | { kind: 'nothing' }
  /** a built-in's text, sent with the reply target only */
  | { kind: 'command'; text: string }
  | { kind: 'giphy'; query: string }
  | { kind: 'send'; text: string };

export interface SendInput {
  text: string;
  sending: boolean;
  editingId: string | null;
  hasFiles: boolean;
  withGiphy: boolean;
}

export function planSend({ text, sending, editingId, hasFiles, withGiphy }: SendInput): SendPlan {
  if (sending) return { kind: 'blocked' };
  const trimmed = text.trim();
  if (trimmed.length > MAX_LENGTH) return { kind: 'tooLong', length: trimmed.length };
  if (editingId !== null) return trimmed ? { kind: 'edit', messageId: editingId, text: trimmed } : { kind: 'endEdit' };
  if (!trimmed && !hasFiles) return { kind: 'nothing' };
  const outcome = builtinOutcome(trimmed, withGiphy);
  if (outcome?.kind === 'text') return { kind: 'command', text: outcome.text };
  if (outcome?.kind === 'giphy') return { kind: 'giphy', query: outcome.query };
  return { kind: 'send', text: trimmed };
}

export function sendDisabled(text: string, hasFiles: boolean, sending: boolean): boolean {
  return sending || (!text.trim() && !hasFiles) || text.length > MAX_LENGTH;
}

export interface EditableMessage {
  id: string;
  author_id?: string;
  type?: string;
  content?: string | null;
  created_at?: string;
}

/** The user's newest message of the channel that is not a system message. */
export function lastOwnMessage<T extends EditableMessage>(messages: readonly T[], userId: string): T | null {
  let best: T | null = null;
  for (const m of messages) {
    if (m.author_id !== userId || m.type === 'system') continue;
    if (!best || (m.created_at ?? '') >= (best.created_at ?? '')) best = m;
  }
  return best;
}

/** At most one typing notice per spacing: true when one may be sent now. */
export function typingDue(lastSentAt: number | null, now: number, spacing: number): boolean {
  return lastSentAt === null || now - lastSentAt >= spacing;
}
