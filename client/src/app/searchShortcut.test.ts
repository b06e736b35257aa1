import { describe, expect, test } from 'vitest';
import { hasSearchPanel, isSearchShortcut } from './searchShortcut';

describe('search shortcut', () => {
  test.each([
    ['/servers/1/channels/7', true],
    ['/servers/1/channels/7/', true],
    ['/servers/1', false],
    ['/servers/1/channels', false],
    ['/servers/1/channels/7/threads/3', false],
    ['/dms/12', true],
    ['/dms/', true],
    ['/dms', false],
    ['/friends', false],
    ['/settings', false],
  ])('%s has a search panel: %s', (path, yes) => {
    expect(hasSearchPanel(path)).toBe(yes);
  });

  const key = (over: Partial<KeyboardEvent>) => ({ ctrlKey: false, metaKey: false, shiftKey: false, key: 'f', ...over });
  test.each([
    ['Ctrl+F', key({ ctrlKey: true }), true],
    ['Meta+F', key({ metaKey: true }), true],
    ['Ctrl+F with caps lock', key({ ctrlKey: true, key: 'F' }), true],
    ['Ctrl+Shift+F', key({ ctrlKey: true, shiftKey: true, key: 'F' }), false],
    ['F alone', key({}), false],
    ['Ctrl+G', key({ ctrlKey: true, key: 'g' }), false],
  ])('%s', (_n, e, yes) => {
    expect(isSearchShortcut(e, '/dms/3')).toBe(yes);
    expect(isSearchShortcut(e, '/friends')).toBe(false);
  });
});
