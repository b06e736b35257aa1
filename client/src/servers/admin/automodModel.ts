export interface AutoModConfig {
  enabled: boolean;
  blocked_words: string[];
  max_mentions: number;
  max_links: number;
  anti_spam: boolean;
  anti_caps: boolean;
}

export const MAX_BLOCKED_WORDS = 100;
export const MAX_MENTIONS = 20;
export const MAX_LINKS = 10;

export const AUTOMOD_DEFAULTS: AutoModConfig = {
  enabled: false,
  blocked_words: [],
  max_mentions: 0,
  max_links: 0,
  anti_spam: false,
  anti_caps: false,
};

const whole = (v: unknown, max: number) => (typeof v === 'number' && Number.isFinite(v) ? Math.min(max, Math.max(0, Math.round(v))) : 0);

/** A loaded configuration with every missing or malformed field at its default. */
export function withDefaults(raw: unknown): AutoModConfig {
  const r = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  return {
    enabled: r.enabled === true,
    blocked_words: Array.isArray(r.blocked_words) ? r.blocked_words.filter((w): w is string => typeof w === 'string') : [],
    max_mentions: whole(r.max_mentions, MAX_MENTIONS),
    max_links: whole(r.max_links, MAX_LINKS),
    anti_spam: r.anti_spam === true,
    anti_caps: r.anti_caps === true,
  };
}

export type AddWordResult = { kind: 'added'; words: string[] } | { kind: 'empty' } | { kind: 'duplicate' } | { kind: 'full' };

/** Trimmed and lower-cased; nothing for an empty word or one already there; refused past 100. */
export function addWord(words: string[], input: string): AddWordResult {
  const word = input.trim().toLowerCase();
  if (!word) return { kind: 'empty' };
  if (words.includes(word)) return { kind: 'duplicate' };
  if (words.length >= MAX_BLOCKED_WORDS) return { kind: 'full' };
  return { kind: 'added', words: [...words, word] };
}

export type AutoModVariant = 'dialog' | 'panel';

/** What differs between the settings dialog's editor and the admin panel's. */
export const AUTOMOD_TEXTS: Record<
  AutoModVariant,
  {
    title: string;
    enable: string;
    /** toast for a word already listed; the dialog just clears the field */
    duplicate: string | null;
    full: string;
    save: string;
    mentions: (n: number) => string;
    links: (n: number) => string;
  }
> = {
  dialog: {
    title: 'Auto-modération',
    enable: "Activer l'AutoMod",
    duplicate: null,
    full: 'Maximum 100 mots',
    save: 'Sauvegarder',
    mentions: (n) => (n === 0 ? 'Désactivé' : String(n)),
    links: (n) => (n === 0 ? 'Désactivé' : String(n)),
  },
  panel: {
    title: 'AutoMod',
    enable: 'Activer AutoMod',
    duplicate: 'Ce mot est déjà dans la liste',
    full: 'Maximum 100 mots bloqués',
    save: 'Sauvegarder les règles AutoMod',
    mentions: (n) => (n === 0 ? 'Désactivé' : `${n} mentions`),
    links: (n) => (n === 0 ? 'Désactivé' : `${n} liens`),
  },
};
