import { textField as str } from '../../core/gateway/fields';
import type { EncryptedMessage } from './e2eApi';

/** An encrypted message once read, as the view lists it. */
export interface DecryptedMessage {
  id: string;
  content: string;
  sender_id: string;
  sender_username: string;
  sender_avatar: string | null;
  created_at: string;
}

export const UNREADABLE = '🔒 [impossible à déchiffrer]';

export function newId(): string {
  const c = globalThis.crypto;
  if (typeof c?.randomUUID === 'function') return c.randomUUID();
  return Array.from(c.getRandomValues(new Uint8Array(16)), (b) => b.toString(16).padStart(2, '0')).join('');
}

/** A history or live entry with its text (null: it could not be read); the sender defaults to the partner. */
export function readEntry(m: EncryptedMessage, text: string | null, partnerName: string): DecryptedMessage {
  return {
    id: str(m.id) ?? newId(),
    content: text ?? UNREADABLE,
    sender_id: str(m.sender_id) ?? '',
    sender_username: str(m.sender_username) || partnerName,
    sender_avatar: str(m.sender_avatar) || null,
    created_at: str(m.created_at) ?? '',
  };
}

export interface Me {
  id?: string;
  username?: string;
  avatar?: string | null;
}

/** My message as sent: what the service answered, else what I know of myself, else placeholders. */
export function sentEntry(answer: Omit<EncryptedMessage, 'ciphertext'>, text: string, me: Me | null, now: Date): DecryptedMessage {
  return {
    id: str(answer.id) ?? newId(),
    content: text,
    sender_id: str(answer.sender_id) ?? me?.id ?? '',
    sender_username: str(answer.sender_username) ?? me?.username ?? 'Moi',
    sender_avatar: str(answer.sender_avatar) ?? me?.avatar ?? null,
    created_at: str(answer.created_at) ?? now.toISOString(),
  };
}

/** The history read anew, then what was added here since (sent or live) and is not in it yet. */
export function withHistory(current: DecryptedMessage[], history: DecryptedMessage[]): DecryptedMessage[] {
  const ids = new Set(history.map((m) => m.id));
  return [...history, ...current.filter((m) => !ids.has(m.id))];
}

export const appendOnce = (current: DecryptedMessage[], m: DecryptedMessage) => (current.some((x) => x.id === m.id) ? current : [...current, m]);

/** What the changed-key warning says, depending on whether the user had verified the key it replaces. */
export function changedKeyText(partnerName: string, wasVerified: boolean): string[] {
  return [
    `⚠️ La clé de chiffrement de ${partnerName} a changé.`,
    wasVerified
      ? `Vous aviez vérifié l'ancienne clé de ${partnerName} : cette vérification ne vaut pas pour la nouvelle.`
      : `L'ancienne clé de ${partnerName} n'avait pas été vérifiée.`,
    `Vérifiez auprès de ${partnerName} avant de continuer : comparez vos numéros de sécurité.`,
  ];
}
