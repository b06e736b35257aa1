// Message storage shared by direct and group conversations; `key` names the field holding the conversation id.
import type { AttachmentRec } from './chat.js';
import { fail } from './errors.js';
import type { Ids } from './ids.js';

export interface ConversationMessage {
  id: string;
  sender_id: string;
  content: string;
  reply_to_id: string | null;
  attachments: AttachmentRec[];
  /** emoji -> users who reacted, in reaction order */
  reactions: Map<string, Set<string>>;
  created_at: string;
  edited_at: string | null;
}

export interface MessageStore<M> {
  /** conversation id -> messages, oldest first */
  messages: Map<string, M[]>;
  messageById: Map<string, M>;
}

export type NewMessage<M extends ConversationMessage, K extends keyof M> = Partial<Omit<M, 'reactions'>> &
  Pick<M, K | 'sender_id'> & { reactions?: Map<string, Set<string>> };

export function messagesOf<M>(store: MessageStore<M>, conversationId: string): M[] {
  let list = store.messages.get(conversationId);
  if (!list) store.messages.set(conversationId, (list = []));
  return list;
}

/** The message of that conversation, else a 404. */
export function messageOf<K extends string, M extends ConversationMessage & Record<K, string>>(
  store: MessageStore<M>,
  key: K,
  conversationId: string,
  messageId: string,
): M {
  const msg = store.messageById.get(messageId);
  if (!msg || msg[key] !== conversationId) throw fail(404, 'Message introuvable');
  return msg;
}

export function storeMessage<K extends string, M extends ConversationMessage & Record<K, string>>(
  store: MessageStore<M>,
  ids: Ids,
  key: K,
  input: NewMessage<M, K>,
): M {
  const msg = {
    content: '',
    reply_to_id: null,
    attachments: [],
    reactions: new Map(),
    created_at: new Date().toISOString(),
    edited_at: null,
    ...input,
    id: input.id ?? ids.next(),
  } as M;
  messagesOf(store, msg[key]).push(msg);
  store.messageById.set(msg.id, msg);
  return msg;
}

/** Takes the message out of its list and the index; pins are the caller's. */
export function unstoreMessage<K extends string, M extends ConversationMessage & Record<K, string>>(store: MessageStore<M>, key: K, msg: M): void {
  const list = messagesOf(store, msg[key]);
  const i = list.indexOf(msg);
  if (i >= 0) list.splice(i, 1);
  store.messageById.delete(msg.id);
}

/** The id of the quoted message, which must belong to the same conversation; null when none is quoted. */
export function replyTargetId<K extends string, M extends ConversationMessage & Record<K, string>>(
  store: MessageStore<M>,
  key: K,
  conversationId: string,
  raw: unknown,
): string | null {
  if (raw === undefined || raw === null) return null;
  const target = store.messageById.get(String(raw));
  if (!target || target[key] !== conversationId) throw fail(400, 'Message cité introuvable');
  return target.id;
}
