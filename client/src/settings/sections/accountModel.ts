// Pure rules of the account sections and the user bar, kept apart so they can be tested as tables.

/** The marker the desktop host's web view puts in its user agent ("Quillnest/3.18.0 (Desktop)"). */
const HOST_MARKER = 'Quillnest/';
export const HOST_LABEL = 'Application Quillnest';
export const UNKNOWN_DEVICE = 'Appareil inconnu';

/** A session's label: its device text, the host's name for the desktop application. */
export function sessionLabel(device: string | null | undefined): string {
  if (!device || !device.trim()) return UNKNOWN_DEVICE;
  if (device.includes(HOST_MARKER)) return HOST_LABEL;
  return device;
}

export function isPhoneDevice(device: string | null | undefined): boolean {
  return /mobile|android|iphone|ios/i.test(device ?? '');
}

export type BrowserBadge = 'Edge' | 'Chrome' | 'Firefox' | 'Safari';

/** Edge first: its agents name Chrome and Safari too, as Chrome's names Safari. */
export function browserBadge(device: string | null | undefined): BrowserBadge | null {
  const d = device ?? '';
  if (/Edg\/|Edge\//.test(d)) return 'Edge';
  if (d.includes('Chrome')) return 'Chrome';
  if (d.includes('Firefox')) return 'Firefox';
  if (d.includes('Safari')) return 'Safari';
  return null;
}

/** A login-history entry's label: the host's name, else the platform inside the agent's parentheses. */
export function loginLabel(device: string | null | undefined): string {
  if (!device || !device.trim()) return UNKNOWN_DEVICE;
  if (device.includes(HOST_MARKER)) return HOST_LABEL;
  const inside = /\(([^)]*)\)/.exec(device)?.[1];
  const first = inside?.split(';')[0]?.trim();
  if (first) return first;
  return [...device].slice(0, 50).join('');
}

export type LoginMark = 'globe' | 'phone' | 'monitor';

export function loginMark(device: string | null | undefined): LoginMark {
  if (!device || !device.trim()) return 'globe';
  return /mobile|android|iphone/i.test(device) ? 'phone' : 'monitor';
}

/** What a two-factor code field keeps of a typed or pasted text. */
export function twoFactorDigits(text: string): string {
  return text.replace(/\D/g, '').slice(0, 6);
}

export function canDeleteAccount(typedName: string, username: string, password: string): boolean {
  return typedName === username && password.length >= 8;
}

export interface Platform {
  id: string;
  label: string;
  mark: string;
  placeholder: string;
  /** the profile address built from a user name, when the platform has one */
  profile?: (name: string) => string;
}

const enc = encodeURIComponent;

export const PLATFORMS: readonly Platform[] = [
  { id: 'github', label: 'GitHub', mark: '🐙', placeholder: 'username', profile: (n) => `https://github.com/${enc(n)}` },
  { id: 'twitter', label: 'Twitter / X', mark: '𝕏', placeholder: '@username' },
  { id: 'steam', label: 'Steam', mark: '🎮', placeholder: 'Profil Steam ID' },
  { id: 'spotify', label: 'Spotify', mark: '🎵', placeholder: 'URL ou username Spotify' },
  { id: 'youtube', label: 'YouTube', mark: '▶️', placeholder: 'URL de la chaîne' },
  { id: 'twitch', label: 'Twitch', mark: '💜', placeholder: 'username', profile: (n) => `https://www.twitch.tv/${enc(n)}` },
  { id: 'linkedin', label: 'LinkedIn', mark: '💼', placeholder: 'URL profil' },
  { id: 'reddit', label: 'Reddit', mark: '🟠', placeholder: 'u/username', profile: (n) => `https://www.reddit.com/user/${enc(n.replace(/^u\//i, ''))}` },
  { id: 'instagram', label: 'Instagram', mark: '📸', placeholder: '@username' },
  { id: 'tiktok', label: 'TikTok', mark: '🎬', placeholder: '@username' },
];

/** An address that may be linked: http or https only (a `javascript:` link would run). */
export function safeWebUrl(text: string | null | undefined): string | null {
  const t = (text ?? '').trim();
  if (!t) return null;
  try {
    const url = new URL(t);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : null;
  } catch {
    return null;
  }
}

export type ProfileLink = { ok: true; url: string | null } | { ok: false; error: string };

export const BAD_PROFILE_URL = "L'URL du profil doit commencer par http:// ou https://";

/** The `platform_url` to send: the given address, else the profile built from the user name, else null. */
export function profileLink(platform: string, username: string, givenUrl: string): ProfileLink {
  if (givenUrl.trim()) {
    const url = safeWebUrl(givenUrl);
    return url ? { ok: true, url } : { ok: false, error: BAD_PROFILE_URL };
  }
  const build = PLATFORMS.find((p) => p.id === platform)?.profile;
  const name = username.trim().replace(/^[@/]+/, '');
  return { ok: true, url: build && name ? build(name) : null };
}

/** Code points, as the service counts them, so an emoji counts once. */
export const codePoints = (text: string) => [...text].length;
export const cutCodePoints = (text: string, max: number) => [...text].slice(0, max).join('');

const numberFormat = new Intl.NumberFormat('fr-FR');
export const frenchNumber = (n: unknown) => numberFormat.format(typeof n === 'number' && Number.isFinite(n) ? n : 0);
