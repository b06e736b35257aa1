// AutoMod: a server's rules for new messages, and the check that applies them.
import { fail } from './errors.js';

export interface AutomodConfig {
  enabled: boolean;
  blocked_words: string[];
  /** 0 = off */
  max_mentions: number;
  /** 0 = off */
  max_links: number;
  anti_spam: boolean;
  anti_caps: boolean;
}

export const MAX_BLOCKED_WORDS = 100;
export const MAX_WORD_LENGTH = 100;

export const defaultAutomod = (): AutomodConfig => ({
  enabled: false,
  blocked_words: [],
  max_mentions: 0,
  max_links: 0,
  anti_spam: false,
  anti_caps: false,
});

const intIn = (v: unknown, lo: number, hi: number, message: string): number => {
  if (!Number.isInteger(v) || (v as number) < lo || (v as number) > hi) throw fail(400, message);
  return v as number;
};
const bool = (v: unknown, message: string): boolean => {
  if (typeof v !== 'boolean') throw fail(400, message);
  return v;
};

/** The whole configuration from a save; a missing field takes its default, a wrong one refuses everything. */
export function readAutomod(b: Record<string, unknown>): AutomodConfig {
  const d = defaultAutomod();
  const words = b.blocked_words ?? d.blocked_words;
  if (!Array.isArray(words) || !words.every((w) => typeof w === 'string')) throw fail(400, 'Liste de mots invalide');
  // Stored as the editors show them: trimmed, lower case, each once.
  const unique = [...new Set((words as string[]).map((w) => w.trim().toLowerCase()).filter(Boolean))];
  if (unique.length > MAX_BLOCKED_WORDS) throw fail(400, `Maximum ${MAX_BLOCKED_WORDS} mots bloqués`);
  if (unique.some((w) => w.length > MAX_WORD_LENGTH)) throw fail(400, `Mot trop long (${MAX_WORD_LENGTH} caractères maximum)`);
  return {
    enabled: bool(b.enabled ?? d.enabled, 'Valeur « activé » invalide'),
    blocked_words: unique,
    max_mentions: intIn(b.max_mentions ?? d.max_mentions, 0, 20, 'Nombre de mentions invalide (0 à 20)'),
    max_links: intIn(b.max_links ?? d.max_links, 0, 10, 'Nombre de liens invalide (0 à 10)'),
    anti_spam: bool(b.anti_spam ?? d.anti_spam, 'Valeur anti-spam invalide'),
    anti_caps: bool(b.anti_caps ?? d.anti_caps, 'Valeur anti-CAPS invalide'),
  };
}

/** Tells the author, in the composer's toast, which rule stopped the message. */
export const AUTOMOD_TEXT = {
  word: 'Message bloqué par l’AutoMod : il contient un mot interdit.',
  mentions: (n: number) => `Message bloqué par l’AutoMod : trop de mentions (${n} maximum).`,
  links: (n: number) => `Message bloqué par l’AutoMod : trop de liens (${n} maximum).`,
  spam: 'Message bloqué par l’AutoMod : envoi répété (anti-spam).',
  caps: 'Message bloqué par l’AutoMod : trop de majuscules.',
};

/** Anti-spam: the same text as one's own previous message within 30 s, or a sixth message within 10 s. */
export const SPAM_REPEAT_MS = 30_000;
export const SPAM_BURST_MS = 10_000;
export const SPAM_BURST = 5;
/** Anti-CAPS: from 10 letters, more than 70 % of them capitals. */
export const CAPS_MIN_LETTERS = 10;
export const CAPS_RATIO = 0.7;

const fold = (s: string) => s.normalize('NFKC').toLowerCase();
const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

export function containsBlockedWord(content: string, words: readonly string[]): boolean {
  const text = fold(content);
  // A whole word (or phrase): "spoiler" stops "gros spoiler!" but not "spoilers".
  return words.some((w) => new RegExp(`(?<![\\p{L}\\p{N}_])${escape(fold(w))}(?![\\p{L}\\p{N}_])`, 'u').test(text));
}

export const countMentions = (content: string) => (content.match(/<@!?&?\d+>|(?<![\w@])@[\p{L}\p{N}_.-]+/gu) ?? []).length;
export const countLinks = (content: string) => (content.match(/\bhttps?:\/\/[^\s<>]+/gi) ?? []).length;

export function isShouting(content: string): boolean {
  const letters = [...content].filter((c) => c.toLowerCase() !== c.toUpperCase());
  if (letters.length < CAPS_MIN_LETTERS) return false;
  const caps = letters.filter((c) => c === c.toUpperCase() && c !== c.toLowerCase()).length;
  return caps / letters.length > CAPS_RATIO;
}

/** The author's earlier posts in the channel, newest last: time and text. */
export type RecentPosts = readonly { at: number; content: string | null }[];

/** Throws the 400 of the first rule the message breaks; nothing when AutoMod is off. */
export function enforceAutomod(config: AutomodConfig, content: string | null, recent: RecentPosts, now: number): void {
  if (!config.enabled || content === null) return;
  if (config.blocked_words.length && containsBlockedWord(content, config.blocked_words)) throw fail(400, AUTOMOD_TEXT.word);
  if (config.max_mentions > 0 && countMentions(content) > config.max_mentions) throw fail(400, AUTOMOD_TEXT.mentions(config.max_mentions));
  if (config.max_links > 0 && countLinks(content) > config.max_links) throw fail(400, AUTOMOD_TEXT.links(config.max_links));
  if (config.anti_caps && isShouting(content)) throw fail(400, AUTOMOD_TEXT.caps);
  if (config.anti_spam) {
    const last = recent[recent.length - 1];
    const repeated = last && now - last.at < SPAM_REPEAT_MS && last.content !== null && fold(last.content.trim()) === fold(content.trim());
    const burst = recent.filter((p) => now - p.at < SPAM_BURST_MS).length >= SPAM_BURST;
    if (repeated || burst) throw fail(400, AUTOMOD_TEXT.spam);
  }
}
