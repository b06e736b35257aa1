import { describe, expect, test } from 'vitest';
import { globalKeyEffect } from './globalKeys';
import { channelToOpen, serverToOpen } from './cycling';

const textarea = () => document.createElement('textarea');
const editable = () => {
  const div = document.createElement('div');
  div.contentEditable = 'true';
  // jsdom does not derive it from the attribute
  Object.defineProperty(div, 'isContentEditable', { value: true });
  return div;
};
const press = (key: string, mods: { ctrl?: boolean; meta?: boolean; shift?: boolean; alt?: boolean } = {}, target: EventTarget | null = document.body) => ({
  key,
  ctrlKey: !!mods.ctrl,
  metaKey: !!mods.meta,
  shiftKey: !!mods.shift,
  altKey: !!mods.alt,
  target,
});

const CHANNEL = '/servers/s1/channels/c1';

describe('global key table', () => {
  test.each([
    ['Ctrl+K', press('k', { ctrl: true }), '/friends', 'palette'],
    ['Cmd+K counts as Ctrl', press('k', { meta: true }), '/friends', 'palette'],
    ['Ctrl+K inside a text field still toggles', press('k', { ctrl: true }, textarea()), CHANNEL, 'palette'],
    ['Ctrl+Shift+K', press('K', { ctrl: true, shift: true }), '/friends', 'switcher'],
    ['Escape', press('Escape'), '/settings', 'close'],
    ['Ctrl+,', press(',', { ctrl: true }), '/friends', 'settings'],
    ['? outside text', press('?'), CHANNEL, 'shortcuts'],
    ['? typed in the composer', press('?', {}, textarea()), CHANNEL, null],
    ['? in an editable element', press('?', {}, editable()), CHANNEL, null],
    ['Ctrl+/', press('/', { ctrl: true }, textarea()), CHANNEL, 'shortcuts'],
    ['Ctrl+Shift+A', press('A', { ctrl: true, shift: true }), '/friends', 'markAllRead'],
    ['Ctrl+Shift+M', press('M', { ctrl: true, shift: true }), '/friends', 'mute'],
    ['Ctrl+Shift+D', press('D', { ctrl: true, shift: true }), '/friends', 'deafen'],
    ['Ctrl+F on a channel', press('f', { ctrl: true }), CHANNEL, 'search'],
    ['Ctrl+F in a conversation', press('f', { ctrl: true }), '/dms/d1', 'search'],
    ['Ctrl+F on the friends page is the browser’s', press('f', { ctrl: true }), '/friends', null],
    ['Ctrl+F on a server root is the browser’s', press('f', { ctrl: true }), '/servers/s1', null],
    ['Ctrl+Shift+F is not search', press('F', { ctrl: true, shift: true }), CHANNEL, null],
    ['Ctrl+Alt+↓', press('ArrowDown', { ctrl: true, alt: true }), '/friends', 'nextServer'],
    ['Ctrl+Alt+↑', press('ArrowUp', { ctrl: true, alt: true }), '/friends', 'prevServer'],
    ['Ctrl+Alt+↓ in a text field', press('ArrowDown', { ctrl: true, alt: true }, textarea()), CHANNEL, null],
    ['Alt+↓ on a server', press('ArrowDown', { alt: true }), CHANNEL, 'nextChannel'],
    ['Alt+↑ on a server', press('ArrowUp', { alt: true }), '/servers/s1', 'prevChannel'],
    ['Alt+↓ off a server', press('ArrowDown', { alt: true }), '/dms/d1', null],
    ['Alt+↓ in the composer', press('ArrowDown', { alt: true }, textarea()), CHANNEL, null],
    ['a plain letter', press('a'), CHANNEL, null],
  ])('%s', (_name, event, path, effect) => {
    expect(globalKeyEffect(event, path)).toBe(effect);
  });
});

describe('server cycling', () => {
  const servers = [{ id: 'a' }, { id: 'b' }, { id: 'c' }];
  test.each([
    ['next from the middle', servers, 'b', true, 'c'],
    ['next wraps to the first', servers, 'c', true, 'a'],
    ['previous wraps to the last', servers, 'a', false, 'c'],
    ['no current server, going up: the last', servers, null, false, 'c'],
    ['no current server, going down: the first', servers, null, true, 'a'],
    ['one server stays put going down', [{ id: 'a' }], 'a', true, 'a'],
    ['one server stays put going up', [{ id: 'a' }], 'a', false, 'a'],
    ['no servers', [], null, true, undefined],
  ])('%s', (_name, list, current, down, expected) => {
    expect(serverToOpen(list, current, down)).toBe(expected);
  });
});

describe('unread channel cycling', () => {
  const channels = [
    { id: 't1', type: 'text' },
    { id: 'v1', type: 'voice' },
    { id: 't2', type: 'text' },
    { id: 'hid', type: 'text', hidden: true },
    { id: 'arc', type: 'text', archived: true },
    { id: 'a1', type: 'announcement' },
    { id: 'f1', type: 'forum' },
  ];
  test.each([
    ['some unread: only those, from the current one', { t2: 3, a1: 1 }, 't2', true, 'a1'],
    ['some unread: wraps among them', { t2: 3, a1: 1 }, 'a1', true, 't2'],
    ['current not in the unread list, going down: the first unread', { a1: 2 }, 't1', true, 'a1'],
    ['current not listed, going up: the last unread', { t1: 1, t2: 1 }, 'a1', false, 't2'],
    ['none unread: all readable text channels', {}, 't2', true, 'a1'],
    ['none unread: wraps past voice and forum', {}, 'a1', true, 't1'],
    ['hidden and archived channels never count, even unread', { hid: 4, arc: 2 }, 't1', true, 't2'],
    ['no channel open, going up: the last', {}, null, false, 'a1'],
  ])('%s', (_name, counts, current, down, expected) => {
    expect(channelToOpen(channels, counts, current, down)).toBe(expected);
  });

  test('no candidates: nothing to open', () => {
    expect(channelToOpen([{ id: 'v', type: 'voice' }], { v: 1 }, null, true)).toBeUndefined();
  });
});
