import { useEffect, useState, type CSSProperties } from 'react';
import client from './client';
import { credentials } from './credentials';
import { SERVICE_ORIGIN } from './env';

/**
 * Files the service stores (uploads: pictures, attachments, custom emojis, stickers, sounds) are served only to
 * signed-in users who may see them, as `/uploads/…` paths on the service. In a browser the service serves the
 * page, so the path works as it is and the `<img>` carries the service's cookie. The host's page lives on its
 * own scheme, where such a path would reach the app's own asset table, and carries neither cookie nor bearer:
 * there uploads are fetched through the HTTP client (with the bearer) and shown from memory.
 * This module is the one place that turns a stored address into something a page loads.
 */
export type MediaRoute = { kind: 'direct'; src: string } | { kind: 'fetch'; url: string };

const FOREIGN = /^(?:https?:\/\/[^/\s]|data:|blob:)/i;

/** The path on the service of a stored address, given as a path or on the service's origin; null otherwise. */
function servicePath(url: string, origin: string): string | null {
  if (url.startsWith('/') && !url.startsWith('//') && !url.startsWith('/\\')) return url;
  return origin && url.startsWith(`${origin}/`) ? url.slice(origin.length) : null;
}

/**
 * The absolute address of a file the service may hold, for a link or a share: a service path on the service's
 * origin (the page's own in a browser, where the service serves the page); an absolute http(s), `data:` or
 * `blob:` address as it is; undefined for nothing, or for anything else (another scheme, an address relative
 * to the page), which no page of ours should load.
 */
export function serviceFileUrl(url: string | null | undefined, bearer: boolean = credentials.bearer, origin: string = SERVICE_ORIGIN): string | undefined {
  const route = url ? mediaRoute(url, bearer, origin) : null;
  if (!route) return undefined;
  if (route.kind === 'fetch') return route.url;
  return route.src.startsWith('/') ? `${window.location.origin}${route.src}` : route.src;
}

/** How a page loads a stored address: as it is, or through the HTTP client; null when it must not be loaded. */
export function mediaRoute(url: string, bearer: boolean, origin: string = SERVICE_ORIGIN): MediaRoute | null {
  const onService = servicePath(url, origin);
  if (onService === null) return FOREIGN.test(url) ? { kind: 'direct', src: url } : null;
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

/**
 * For code outside React (a sound played once): the address to load, and `done` to call once it is no longer
 * needed. Rejects for an address no page should load, or when the file cannot be fetched.
 */
export async function openMedia(url: string): Promise<{ src: string; done: () => void }> {
  const route = mediaRoute(url, credentials.bearer);
  if (!route) throw new Error('not a file address');
  if (route.kind === 'direct') return { src: route.src, done: () => {} };
  const src = await acquire(route.url);
  let open = true;
  return {
    src,
    done: () => {
      if (open) release(route.url);
      open = false;
    },
  };
}

/** Opens a stored file for saving: directly in a browser, from memory in the host. */
export async function downloadMedia(url: string, filename: string): Promise<void> {
  const { src, done } = await openMedia(url);
  const a = document.createElement('a');
  a.download = filename;
  a.rel = 'noreferrer';
  try {
    a.href = src;
    a.click();
  } finally {
    done();
  }
}

/** The style that shows a loaded file as an element's background; none until there is one. */
export function mediaBackground(src: string | undefined): CSSProperties | undefined {
  return src ? { backgroundImage: `url(${JSON.stringify(src)})` } : undefined;
}
