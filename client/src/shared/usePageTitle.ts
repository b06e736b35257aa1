import { useEffect } from 'react';

const SUFFIX = 'Quillnest';

/** The unread prefix written by the notification code, e.g. "(3) ". */
export function unreadPrefix(title: string): string {
  return /^\(\d+\)\s+/.exec(title)?.[0] ?? '';
}

/** `null` leaves the title alone (a page shown beside the main one). */
export function usePageTitle(title: string | null): void {
  useEffect(() => {
    if (title === null) return;
    document.title = `${unreadPrefix(document.title)}${title} | ${SUFFIX}`;
    return () => {
      document.title = `${unreadPrefix(document.title)}${SUFFIX}`;
    };
  }, [title]);
}
