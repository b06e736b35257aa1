import { describe, expect, test } from 'vitest';
import { channelIdFromPath, channelRefFromPath, drawerClosesAfter, drawerSwipe, listDragBlurs, panelSwipeCloses, escapeClosesSplit, snapSidebar, splitRatioFromPointer, storedSidebarWidth, storedSplitRatio } from './layout';

describe('sidebar width', () => {
  test.each([
    ['500', 400],
    ['100', 280],
    ['350', 350],
    [null, 300],
    ['abc', 300],
  ])('stored %s is shown as %i', (stored, shown) => {
    expect(storedSidebarWidth(stored)).toBe(shown);
  });

  test.each([
    [293, 280],
    [295, 280],
    [300, 300],
    [306, 320],
    [335, 320],
    [336, 336],
    [250, 280],
    [420, 400],
  ])('released at %i keeps %i', (released, kept) => {
    expect(snapSidebar(released)).toBe(kept);
  });
});

describe('split view', () => {
  test.each([
    ['/servers/1/channels/42', '42'],
    ['/servers/1/channels/42/', '42'],
    ['/servers/1', null],
    ['/friends', null],
    ['/servers/1/channels/42/extra', null],
  ])('channel of %s is %s', (path, id) => {
    expect(channelIdFromPath(path)).toBe(id);
  });

  test.each([
    ['/servers/1/channels/42', { serverId: '1', channelId: '42' }],
    ['/servers/a%20b/channels/c%2Fd', { serverId: 'a b', channelId: 'c/d' }],
    ['/servers/1/channels/%E0%A4%A', null],
    ['/servers/%/channels/42', null],
    ['/servers/1', null],
  ])('server and channel of %s', (path, ref) => {
    expect(channelRefFromPath(path)).toEqual(ref);
  });

  test.each([
    [null, 0.5],
    ['0.1', 0.25],
    ['0.9', 0.75],
    ['0.4', 0.4],
  ])('stored ratio %s gives %f', (stored, ratio) => {
    expect(storedSplitRatio(stored)).toBe(ratio);
  });

  test('the drag measures from the right edge of the main element and clamps', () => {
    expect(splitRatioFromPointer(600, 1000, 800)).toBe(0.5);
    expect(splitRatioFromPointer(990, 1000, 800)).toBe(0.25);
    expect(splitRatioFromPointer(100, 1000, 800)).toBe(0.75);
  });

  test('Escape is left to text fields and open dialogs', () => {
    document.body.innerHTML = '<input id="i" /><div contenteditable="true" id="c"></div><button id="b">x</button>';
    (document.getElementById('b') as HTMLElement).focus();
    expect(escapeClosesSplit()).toBe(true);
    (document.getElementById('i') as HTMLElement).focus();
    expect(escapeClosesSplit()).toBe(false);
    (document.getElementById('b') as HTMLElement).focus();
    document.body.insertAdjacentHTML('beforeend', '<div role="alertdialog"></div>');
    expect(escapeClosesSplit()).toBe(false);
    document.body.innerHTML = '';
  });
});

describe('drawer swipes', () => {
  test.each([
    [true, 100, -61, 0, 'close'],
    [true, 100, -60, 0, null],
    [false, 10, 61, 10, 'open'],
    [false, 20, 100, 79, 'open'],
    [false, 21, 100, 0, null],
    [false, 10, 100, 80, null],
    [false, 10, 60, 0, null],
  ])('drawer open=%s, start %i, dx %i, dy %i → %s', (open, startX, dx, dy, result) => {
    expect(drawerSwipe(open, startX, dx, dy)).toBe(result);
  });
});

describe('drawer after a navigation', () => {
  test.each([
    ['/friends', null, true],
    ['/servers/1/channels/2', null, true],
    ['/servers/1', null, false],
    ['/servers/1/', null, false],
    ['/friends', { autoNav: true }, false],
    ['/friends', { autoNav: 'yes' }, true],
  ])('%s with state %j closes it: %s', (path, state, closes) => {
    expect(drawerClosesAfter(path, state)).toBe(closes);
  });
});

describe('touch gestures on the channel view', () => {
  test.each([
    [71, 0, true],
    [70, 0, false],
    [71, 59, true],
    [71, -59, true],
    [71, 60, false],
    [200, -60, false],
    [-100, 0, false],
  ])('a side panel swiped by (%i, %i) closes: %s', (dx, dy, closes) => {
    expect(panelSwipeCloses(dx, dy)).toBe(closes);
  });

  test.each([
    [0, 25, true],
    [0, -25, true],
    [0, 24, false],
    [20, 31, true],
    [20, 30, false],
    [-20, -31, true],
    [40, 59, false],
    [100, 10, false],
  ])('a drag on the list by (%i, %i) blurs the text area: %s', (dx, dy, blurs) => {
    expect(listDragBlurs(dx, dy)).toBe(blurs);
  });
});
