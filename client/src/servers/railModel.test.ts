import { describe, expect, test } from 'vitest';
import {
  addToFolder,
  directUnread,
  dropOnServer,
  dropOnZone,
  newFolder,
  newFolderId,
  orderServers,
  readFolders,
  readOrder,
  removeFromFolder,
  type Folders,
} from './railModel';

const s = (...ids: string[]) => ids.map((id) => ({ id }));
const folder = (...serverIds: string[]) => ({ name: 'Nouveau dossier', color: '#5865F2', serverIds });

describe('rail order', () => {
  test.each([
    ['no saved order keeps the service order', ['a', 'b', 'c'], [], ['a', 'b', 'c']],
    ['saved ids first, later servers after', ['a', 'b', 'c', 'd'], ['c', 'a'], ['c', 'a', 'b', 'd']],
    ['ids of servers left are ignored', ['a', 'b'], ['x', 'b', 'y'], ['b', 'a']],
    ['a duplicated id counts once', ['a', 'b'], ['b', 'b'], ['b', 'a']],
  ])('%s', (_l, servers, saved, expected) => {
    expect(orderServers(s(...servers), saved).map((x) => x.id)).toEqual(expected);
  });

  test.each([
    [['a', 'b', 'c'], 'a', 0, ['a', 'b', 'c']],
    [['a', 'b', 'c'], 'a', 2, ['b', 'c', 'a']],
    [['a', 'b', 'c'], 'c', 0, ['c', 'a', 'b']],
    // a zone beyond the end puts it last
    [['a', 'b', 'c'], 'a', 9, ['b', 'c', 'a']],
  ])('drop on zone: %j, %s to %i', (list, dragged, zone, expected) => {
    expect(dropOnZone(list, dragged, zone)).toEqual(expected);
  });

  test.each([
    ['{"not":"an array"}', []],
    ['nonsense', []],
    [null, []],
    ['["1",2]', ['1', '2']],
  ])('stored order %j reads as %j', (stored, expected) => {
    if (stored !== null) localStorage.setItem('qn_server_order', stored);
    expect(readOrder()).toEqual(expected);
  });
});

describe('folders', () => {
  test('dropping A on B while A shares a folder with C: A leaves it, C stays, a new [A, B] folder', () => {
    const before: Folders = { f1: folder('A', 'C') };
    expect(dropOnServer(before, 'A', 'B', 'f2', folder())).toEqual({ f1: folder('C'), f2: folder('A', 'B') });
  });

  test('a folder emptied by the drop is deleted; a drop on itself does nothing', () => {
    expect(dropOnServer({ f1: folder('A', 'B') }, 'A', 'B', 'f2', folder())).toEqual({ f2: folder('A', 'B') });
    expect(dropOnServer({}, 'A', 'A', 'f2', folder())).toBeNull();
  });

  test('adding keeps other folders and never duplicates; removing takes the first folder only', () => {
    const f: Folders = { f1: folder('A'), f2: folder('B') };
    const added = addToFolder(f, 'f2', 'A');
    expect(added).toEqual({ f1: folder('A'), f2: folder('B', 'A') });
    expect(addToFolder(added, 'f2', 'A')).toBe(added);
    expect(removeFromFolder(added, 'A')).toEqual({ f2: folder('B', 'A') });
    expect(removeFromFolder(added, 'Z')).toBe(added);
  });

  test('ids and colours have the expected form; corrupt storage reads as no folder', () => {
    expect(newFolderId(1700000000000, () => 0.5)).toBe('folder_1700000000000_iiiii');
    expect(newFolderId()).toMatch(/^folder_\d+_[0-9a-z]{5}$/);
    expect(newFolder(['A'], () => 0.99).color).toBe('#00B8D9');
    localStorage.setItem('qn_server_folders', '{oops');
    expect(readFolders()).toEqual({});
    localStorage.setItem('qn_server_folders', JSON.stringify({ f: { name: 'Jeux', color: '#ED4245', serverIds: [1] }, bad: 3 }));
    expect(readFolders()).toEqual({ f: { name: 'Jeux', color: '#ED4245', serverIds: ['1'] } });
  });
});

test.each([
  [10, [3, 4], 3],
  [2, [3, 4], 0],
  [0, [], 0],
])('direct-message unread of total %i minus %j is %i', (total, per, expected) => {
  expect(directUnread(total, per)).toBe(expected);
});
