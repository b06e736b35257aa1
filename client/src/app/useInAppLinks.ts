import { useEffect } from 'react';
import { shareableOrigin } from '../core/session/env';
import { useRouterRefs } from '../core/shell/useRouterRefs';
import { isAppPath } from './AppRoutes';

// Compared as scheme and host: the URL standard gives a custom scheme (the host's page) the opaque origin "null".
const originOf = (u: { protocol: string; host: string }) => `${u.protocol}//${u.host}`;

/**
 * Where a clicked link goes inside the app: the path, query and fragment of an address on the service's public
 * origin (or the page's own) that names one of the app's pages; null for anything to leave to the browser or
 * the host's opener.
 */
export function inAppTarget(href: string): string | null {
  const url = parse(href);
  const service = parse(shareableOrigin());
  if (!url || !isAppPath(url.pathname)) return null;
  const origin = originOf(url);
  if (origin !== originOf(window.location) && (!service || origin !== originOf(service))) return null;
  return `${url.pathname}${url.search}${url.hash}`;
}

function parse(address: string): URL | null {
  try {
    return new URL(address);
  } catch {
    return null;
  }
}

/** Links to the app's own pages (shared message, post and channel links) open in place instead of outside. */
export function useInAppLinks() {
  const router = useRouterRefs();
  useEffect(() => {
    const onClick = (e: MouseEvent) => {
      // Router links have already taken their click; a modified click keeps its usual meaning.
      if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.ctrlKey || e.shiftKey || e.altKey) return;
      const link = e.target instanceof Element ? e.target.closest('a[href]') : null;
      if (!(link instanceof HTMLAnchorElement) || link.hasAttribute('download')) return;
      const to = inAppTarget(link.href);
      if (to === null) return;
      e.preventDefault();
      router.navigate(to);
    };
    document.addEventListener('click', onClick);
    return () => document.removeEventListener('click', onClick);
  }, [router]);
}
