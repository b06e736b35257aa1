// Reminders set on a message, delivered to their owner at their time, or when they next connect.
import { publish } from './events.js';
import type { MessageExtras, ReminderRec } from './messageExtras.js';

/** The service's plain-text form of a message, as notifications show it. */
export function simplifyText(content: string): string {
  return content
    .replace(/```[\s\S]*?```/g, '[code]')
    .replace(/`([^`]*)`/g, '$1')
    .replace(/\*\*([\s\S]*?)\*\*/g, '$1')
    .replace(/__([\s\S]*?)__/g, '$1')
    .replace(/\*([^*\n]*?)\*/g, '$1')
    .replace(/~~([\s\S]*?)~~/g, '$1')
    .replace(/^#{1,3}\s+/gm, '')
    .replace(/^>\s?/gm, '')
    .replace(/\[([^\]]+)\]\(https?:\/\/[^)]+\)/g, '$1');
}

/** "Rappel : " and the start of the message, or "Rappel !" when it is gone or has no text. */
export function reminderText(content: string | null | undefined): string {
  const text = content ? simplifyText(content).trim() : '';
  return text ? `Rappel : ${[...text].slice(0, 100).join('')}` : 'Rappel !';
}

/** The reminder is due: it goes out now when its owner is connected, else it waits for their next connection. */
export function reminderDue(rec: ReminderRec, content: string | null | undefined, online: (userId: string) => boolean): void {
  rec.content = reminderText(content);
  rec.due = true;
  if (online(rec.user_id)) deliver(rec);
}

/** What came due while this user was away. */
export function deliverPending(extras: MessageExtras, userId: string): void {
  for (const rec of extras.reminders) if (rec.user_id === userId && rec.due && !rec.delivered) deliver(rec);
}

function deliver(rec: ReminderRec): void {
  rec.delivered = true;
  publish([rec.user_id], { type: 'REMINDER', id: rec.id, message_id: rec.message_id, content: rec.content ?? 'Rappel !' });
}
