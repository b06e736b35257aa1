/** Pages with a search panel: a server channel, or anything under a direct conversation. */
export const hasSearchPanel = (path: string) => /^\/servers\/[^/]+\/channels\/[^/]+\/?$/.test(path) || path.startsWith('/dms/');

/** Ctrl+F or Meta+F without Shift, on a page with a search panel: the page's panel instead of the browser's find. */
export function isSearchShortcut(e: Pick<KeyboardEvent, 'ctrlKey' | 'metaKey' | 'shiftKey' | 'key'>, path: string): boolean {
  return (e.ctrlKey || e.metaKey) && !e.shiftKey && e.key.toLowerCase() === 'f' && hasSearchPanel(path);
}
