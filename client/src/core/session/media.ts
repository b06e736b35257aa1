import { useEffect, useState } from 'react';
import client from './client';
import { credentials } from './credentials';
import { SERVICE_ORIGIN } from './env';

/**
 * Files the service stores (attachments, custom emojis) are served only to signed-in users who may see
 * them. A browser's `<img>` carries the service's cookie; the host's page lives on its own scheme and
 * carries neither cookie nor bearer on such loads, so there uploads are fetched through the HTTP client
 * (with the bearer) and shown from memory.
 */
export type MediaRoute = { kind: 'direct'; src: string } | { kind: 'fetch'; url: string };

export function mediaRoute(url: string, bearer: boolean, origin: string = SERVICE_ORIGIN): MediaRoute {
  const onService = url.startsWith('/') && !url.startsWith('//') ? url : url.startsWith(`${origin}/`) ? url.slice(origin.length) : null;
  if (onService === null) return { kind: 'direct', src: url };
  if (!bearer) return { kind: 'direct', src: onService };
  return { kind: 'fetch', url: `${origin}${onService}` };
}

/** Unused object URLs linger this long, so a row drawn again (list windowing, the viewer) reuses its file. */
export const MEDIA_LINGER_MS = 30_000;

interface Entry {
  src: Promise<string>;
  users: number;
  revoke?: ReturnType<typeof setTimeout>;
}

const entries = new Map<string, Entry>();

function acquire(url: string): Promise<string> {
  let e = entries.get(url);
  if (!e) {
    const src = client.get<Blob>(url, { responseType: 'blob' }).then((r) => URL.createObjectURL(r.data));
    e = { src, users: 0 };
    entries.set(url, e);
    // A failed load is forgotten at once, so the next view asks again.
    src.catch(() => entries.get(url) === e && entries.delete(url));
  }
  if (e.revoke) clearTimeout(e.revoke);
  e.revoke = undefined;
  e.users++;
  return e.src;
}

function release(url: string): void {
  const e = entries.get(url);
  if (!e || --e.users > 0) return;
  e.revoke = setTimeout(() => {
    if (entries.get(url) !== e || e.users > 0) return;
    entries.delete(url);
    void e.src.then(URL.revokeObjectURL, () => {});
  }, MEDIA_LINGER_MS);
}

/** The address to give an `<img>`, `<video>` or link for a file the service may hold; undefined while it loads. */
export function useMediaSrc(url: string | null | undefined): string | undefined {
  const route = url ? mediaRoute(url, credentials.bearer) : null;
  const direct = route?.kind === 'direct' ? route.src : undefined;
  const fetchUrl = route?.kind === 'fetch' ? route.url : null;
  const [loaded, setLoaded] = useState<{ url: string; src: string } | null>(null);
  useEffect(() => {
    if (!fetchUrl) return;
    let alive = true;
    acquire(fetchUrl).then(
      (src) => alive && setLoaded({ url: fetchUrl, src }),
      () => {},
    );
    return () => {
      alive = false;
      release(fetchUrl);
    };
  }, [fetchUrl]);
  return direct ?? (loaded && loaded.url === fetchUrl ? loaded.src : undefined);
}

/** Opens a stored file for saving: directly in a browser, from memory in the host. */
export async function downloadMedia(url: string, filename: string): Promise<void> {
  const route = mediaRoute(url, credentials.bearer);
  const a = document.createElement('a');
  a.download = filename;
  a.rel = 'noreferrer';
  if (route.kind === 'direct') {
    a.href = route.src;
    a.click();
    return;
  }
  const src = await acquire(route.url);
  try {
    a.href = src;
    a.click();
  } finally {
    release(route.url);
  }
}
