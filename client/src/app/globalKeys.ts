import { isSearchShortcut } from './searchShortcut';

export type KeyEffect =
  | 'palette'
  | 'switcher'
  | 'close'
  | 'settings'
  | 'shortcuts'
  | 'markAllRead'
  | 'mute'
  | 'deafen'
  | 'search'
  | 'nextServer'
  | 'prevServer'
  | 'nextChannel'
  | 'prevChannel';

type KeyLike = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'> & { target: EventTarget | null };

export function inTextField(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.tagName !== 'string') return false;
  return el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.isContentEditable === true;
}

/** What a key press asks of the shell on this path, if anything. */
export function globalKeyEffect(e: KeyLike, path: string): KeyEffect | null {
  const ctrl = e.ctrlKey || e.metaKey;
  const text = inTextField(e.target);
  const key = e.key;
  if (key === 'Escape') return 'close';
  if (ctrl && e.altKey && (key === 'ArrowDown' || key === 'ArrowUp')) {
    if (text) return null;
    return key === 'ArrowDown' ? 'nextServer' : 'prevServer';
  }
  if (!ctrl && e.altKey && (key === 'ArrowDown' || key === 'ArrowUp')) {
    if (text || !path.startsWith('/servers/')) return null;
    return key === 'ArrowDown' ? 'nextChannel' : 'prevChannel';
  }
  if (!ctrl) return key === '?' && !text ? 'shortcuts' : null;
  if (e.shiftKey) {
    switch (key.toLowerCase()) {
      case 'k':
        return 'switcher';
      case 'a':
        return 'markAllRead';
      case 'm':
        return 'mute';
      case 'd':
        return 'deafen';
    }
    return null;
  }
  if (key === 'k') return 'palette';
  if (key === ',') return 'settings';
  if (key === '/') return 'shortcuts';
  if (isSearchShortcut(e, path)) return 'search';
  return null;
}
