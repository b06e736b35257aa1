import { openMedia } from '../../core/session/media';

export interface Sound {
  id: string;
  name: string;
  emoji?: string | null;
  url: string;
  duration?: number | null;
}

export const VOLUME_KEY = 'quillnest_soundboard_volume';
export const MAX_SOUND_BYTES = 524_288;
export const SOUND_TOO_BIG = 'Fichier trop volumineux (max 512 KB)';
export const SOUND_BAD_FORMAT = 'Format non supporté (mp3, wav, ogg)';
const TYPES = ['audio/mpeg', 'audio/wav', 'audio/ogg'];
const EXTENSIONS = ['.mp3', '.wav', '.ogg'];

export const soundboardKey = (serverId: string) => ['soundboard', serverId] as const;

/** The stored volume, 0 to 100; absent or unreadable means 80. */
export function readVolume(raw: string | null): number {
  if (raw === null || raw.trim() === '') return 80;
  const n = Number.parseInt(raw, 10);
  if (!Number.isFinite(n)) return 80;
  return Math.min(100, Math.max(0, n));
}

export const storedVolume = () => readVolume(localStorage.getItem(VOLUME_KEY));

/** Why a chosen file cannot be sent, or null. */
export function soundFileError(file: { name: string; size: number; type: string }): string | null {
  if (file.size > MAX_SOUND_BYTES) return SOUND_TOO_BIG;
  const lower = file.name.toLowerCase();
  if (!TYPES.includes(file.type) && !EXTENSIONS.some((e) => lower.endsWith(e))) return SOUND_BAD_FORMAT;
  return null;
}

/** The file's name without its extension, for an empty name field. */
export const nameFromFile = (filename: string) => filename.replace(/\.[^.]*$/, '');

export const durationText = (seconds: number | null | undefined) => (typeof seconds === 'number' && Number.isFinite(seconds) ? `${seconds.toFixed(1)}s` : null);

/** Plays a sound at the given volume (0–100); failures are ignored. The file loads the way stored files must. */
export function playSound(url: string, volume: number): HTMLAudioElement | null {
  try {
    const audio = new Audio();
    audio.volume = Math.min(1, Math.max(0, volume / 100));
    openMedia(url)
      .then(({ src, done }) => {
        audio.addEventListener('ended', done, { once: true });
        audio.addEventListener('error', done, { once: true });
        audio.src = src;
        return audio.play()?.catch(done);
      })
      .catch(() => {});
    return audio;
  } catch {
    return null;
  }
}
