import { describe, expect, test } from 'vitest';
import { buildGroups, countBadge, filterGroups, initials, readCollapsed, reorderWithin, shownChannels, slowmodeLabel, splitChannels } from './channelGroups';
import type { Channel, ChannelType } from './types';

const ch = (id: string, type: ChannelType, category_id: string | null = null, extra: Partial<Channel> = {}): Channel => ({
  id,
  name: `c${id}`,
  type,
  category_id,
  position: 0,
  ...extra,
});

describe('grouping', () => {
  test('no categories: "Texte" then "Vocal & Vidéo"', () => {
    const groups = buildGroups([ch('1', 'voice'), ch('2', 'text'), ch('3', 'forum')], []);
    expect(groups.map((g) => [g.key, g.label, g.channels.map((c) => c.id)])).toEqual([
      ['texte', 'Texte', ['2', '3']],
      ['vocal', 'Vocal & Vidéo', ['1']],
    ]);
  });

  test('with a category, loose channels (and unknown category ids) go last under "Sans catégorie"; empty categories are skipped', () => {
    const cats = [
      { id: 'k1', name: 'Jeux', position: 0 },
      { id: 'k2', name: 'Vide', position: 1 },
    ];
    const groups = buildGroups([ch('1', 'text'), ch('2', 'voice', 'k1'), ch('3', 'text', 'gone')], cats);
    expect(groups.map((g) => [g.key, g.label, g.channels.map((c) => c.id)])).toEqual([
      ['k1', 'Jeux', ['2']],
      ['__uncategorized__', 'Sans catégorie', ['1', '3']],
    ]);
  });

  test('hidden, archived and visible split; archived wins over hidden', () => {
    const r = splitChannels([ch('1', 'text'), ch('2', 'text', null, { hidden: true }), ch('3', 'text', null, { hidden: true, archived: true })]);
    expect([r.visible, r.hidden, r.archived].map((l) => l.map((c) => c.id))).toEqual([['1'], ['2'], ['3']]);
  });

  test('filter ignores case and surrounding spaces and drops groups with no match', () => {
    const groups = buildGroups([{ ...ch('1', 'text'), name: 'Général' }, { ...ch('2', 'voice'), name: 'Salon vocal' }], []);
    expect(filterGroups(groups, '  GÉN ').map((g) => g.key)).toEqual(['texte']);
    expect(filterGroups(groups, 'zzz')).toEqual([]);
  });

  test('a collapsed group still shows its unread channels, and everything while filtering', () => {
    const [g] = buildGroups([ch('1', 'text'), ch('2', 'text')], []);
    const unread = (c: Channel) => c.id === '2';
    expect(shownChannels(g!, true, false, unread).map((c) => c.id)).toEqual(['2']);
    expect(shownChannels(g!, true, true, unread)).toHaveLength(2);
  });
});

test.each([
  [['a', 'b', 'c'], 'c', 'a', ['c', 'a', 'b']],
  [['a', 'b', 'c'], 'a', 'c', ['b', 'c', 'a']],
  [['a', 'b', 'c'], 'a', 'a', null],
  [['a', 'b'], 'x', 'a', null],
])('reorder %j: %s onto %s', (ids, dragged, target, expected) => {
  expect(reorderWithin(ids, dragged, target)).toEqual(expected);
});

test.each([
  [5, '5s'],
  [59, '59s'],
  [60, '1m'],
  [300, '5m'],
  [3600, '1h'],
  [7200, '2h'],
])('slow mode %i s reads %s', (s, label) => expect(slowmodeLabel(s)).toBe(label));

test.each([
  [99, '99'],
  [100, '99+'],
])('badge %i', (n, label) => expect(countBadge(n)).toBe(label));

test.each([
  ['Quillnest Café', 'QC'],
  ['  mon   petit serveur ', 'MP'],
  ['éclair', 'É'],
])('initials of %j', (name, expected) => expect(initials(name)).toBe(expected));

test('unreadable collapse map counts as empty', () => {
  localStorage.setItem('qn_collapsed_cats', '[1,2]');
  expect(readCollapsed()).toEqual({});
});
