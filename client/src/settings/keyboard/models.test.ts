import { beforeEach, describe, expect, test } from 'vitest';
import { readRecentChannels, recordRecentChannel, withRecentChannel } from '../../core/preferences/recentChannels';
import { excerpt, grouped, paletteItems } from './paletteModel';
import { globalQuery, readHistory, switcherItems, withQuery, writeHistory } from './switcherModel';

const channels = (prefix: string, n: number) => Array.from({ length: n }, (_, i) => ({ id: `${prefix}${i}`, name: `${prefix}-general-${i}`, type: 'text' }));

describe('quick switcher candidates', () => {
  const servers = [
    { id: 's1', name: 'Un', channels: channels('a', 15) },
    { id: 's2', name: 'Deux', channels: channels('b', 10) },
  ];
  const dms = [
    { id: 'd1', username: 'general-bob' },
    { id: 'g1', is_group: true, name: null },
  ];

  test('25 matching channels: the first 10, in server order, no conversation', () => {
    const items = switcherItems('GENERAL', servers, () => undefined, dms);
    expect(items.map((i) => i.id)).toEqual(channels('a', 10).map((c) => c.id));
    expect(items.every((i) => i.type === 'channel' && i.serverName === 'Un')).toBe(true);
  });

  test('under 10 channels, conversations follow; a group without name is "Groupe"', () => {
    const items = switcherItems('', [{ id: 's1', name: 'Un', channels: channels('a', 3) }], () => undefined, dms);
    expect(items.map((i) => [i.type, i.name])).toEqual([
      ['channel', 'a-general-0'],
      ['channel', 'a-general-1'],
      ['channel', 'a-general-2'],
      ['dm', 'general-bob'],
      ['group', 'Groupe'],
    ]);
  });

  test('a cached server detail wins over the summary’s channels', () => {
    const items = switcherItems('x', servers, (id) => (id === 's2' ? [{ id: 'x1', name: 'xylo', type: 'voice' }] : undefined), []);
    expect(items).toEqual([{ type: 'channel', id: 'x1', name: 'xylo', serverId: 's2', serverName: 'Deux', channelType: 'voice' }]);
  });
});

describe('global search text', () => {
  test.each([
    ['?a', null],
    ['? a ', null],
    ['?ab', 'ab'],
    ['?  ab  ', 'ab'],
    ['ab', null],
  ])('%j searches %j', (text, q) => {
    expect(globalQuery(text)).toBe(q);
  });
});

describe('search history', () => {
  beforeEach(() => localStorage.clear());

  test.each([
    ['new text goes first', ['b', 'c'], ' a ', ['a', 'b', 'c']],
    ['a repeat moves to the front', ['b', 'a', 'c'], 'a', ['a', 'b', 'c']],
    ['cut to five', ['1', '2', '3', '4', '5'], '6', ['6', '1', '2', '3', '4']],
    ['blank text changes nothing', ['a'], '   ', ['a']],
  ])('%s', (_name, before, text, after) => {
    expect(withQuery(before, text)).toEqual(after);
  });

  test.each([['not json'], ['{"a":1}'], ['[1,"ok",null]']])('unreadable stored value %j reads as strings only', (raw) => {
    localStorage.setItem('qn_search_history', raw);
    expect(readHistory()).toEqual(raw.includes('ok') ? ['ok'] : []);
  });

  test('clearing removes the key', () => {
    writeHistory(['a']);
    writeHistory([]);
    expect(localStorage.getItem('qn_search_history')).toBeNull();
  });
});

describe('recent channels', () => {
  beforeEach(() => localStorage.clear());
  const entry = (id: string) => ({ id, name: id, serverId: 's', serverName: 'S' });

  test('a revisit moves first, unique by id, five kept', () => {
    let list = ['1', '2', '3', '4', '5'].map(entry);
    list = withRecentChannel(list, entry('3'));
    expect(list.map((c) => c.id)).toEqual(['3', '1', '2', '4', '5']);
    expect(withRecentChannel(list, entry('9')).map((c) => c.id)).toEqual(['9', '3', '1', '2', '4']);
  });

  test('recorded through storage; garbage reads as empty; a refused write is ignored', () => {
    recordRecentChannel(entry('a'));
    expect(readRecentChannels()).toEqual([entry('a')]);
    localStorage.setItem('qn_recent_channels', '{oops');
    expect(readRecentChannels()).toEqual([]);
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = () => {
      throw new Error('quota');
    };
    try {
      expect(() => recordRecentChannel(entry('b'))).not.toThrow();
    } finally {
      Storage.prototype.setItem = setItem;
    }
  });
});

describe('palette items', () => {
  const servers = [
    { id: 's1', name: 'Quillnest Café' },
    { id: 's2', name: 'Sunset club' },
  ];
  const found = {
    channels: [{ id: 'c1', name: 'general', server_id: 's1', server_name: 'Quillnest Café' }],
    users: [
      { id: 'u1', username: 'bob', status: 'online' },
      { id: 'u2', username: 'carol', status: 'idle' },
    ],
    messages: [1, 2, 3, 4].map((i) => ({ id: `m${i}`, server_id: 's1', channel_id: 'c1', channel_name: 'general', author_username: 'bob', content: `**mot** ${i}` })),
  };
  const base = { servers, recent: [{ id: 'r1', name: 'entraide', serverId: 's1', serverName: 'Quillnest Café' }], found: undefined, narrow: false };
  const labels = (text: string, extra = {}) => paletteItems({ ...base, text, ...extra }).map((i) => `${i.category}:${i.label}`);

  test('"set" keeps only Paramètres among actions, plus servers containing it', () => {
    expect(labels('set')).toEqual(['Serveurs:Sunset club', 'Actions:Paramètres']);
  });

  test('empty text: recent channels then all nine actions; narrow windows lose the split', () => {
    const wide = labels('');
    expect(wide[0]).toBe('Canaux récents:#entraide');
    expect(wide.filter((l) => l.startsWith('Actions:'))).toHaveLength(9);
    expect(wide).toContain('Actions:Vue en split (canal courant)');
    const narrow = labels('', { narrow: true });
    expect(narrow.filter((l) => l.startsWith('Actions:'))).toHaveLength(8);
    expect(narrow).not.toContain('Actions:Vue en split (canal courant)');
  });

  test('one character: no servers and no search groups', () => {
    expect(labels('s', { found }).some((l) => /^(Serveurs|Canaux|Membres|Messages):/.test(l))).toBe(false);
  });

  test('search results: channels, members with presence, first three messages opening the highlight', () => {
    const items = paletteItems({ ...base, text: 'mot', found });
    expect(grouped(items).map((g) => g.category)).toEqual(['Canaux', 'Membres', 'Messages']);
    expect(items.filter((i) => i.category === 'Membres').map((i) => i.sublabel)).toEqual(['En ligne', 'Hors ligne']);
    const messages = items.filter((i) => i.category === 'Messages');
    expect(messages.map((m) => m.label)).toEqual(['mot 1', 'mot 2', 'mot 3']);
    expect(messages[0]!.run).toEqual({ go: '/servers/s1/channels/c1?highlight=m1' });
    expect(messages[0]!.sublabel).toBe('par @bob');
  });

  test.each([
    ['a'.repeat(60), 'a'.repeat(60)],
    ['a'.repeat(61), `${'a'.repeat(60)}…`],
    ['**gras** _x_', 'gras _x_'],
  ])('excerpt of %j', (content, shown) => {
    expect(excerpt(content)).toBe(shown);
  });
});
