import { describe, expect, test } from 'vitest';
import { barHeight, closesPanel, feedFilter, feedSentence, filterServers, foldedBio, membersLong, membersShort, nextOffset, sortServers, type FeedItem, type PublicServer } from './discoveryModel';

describe('member counts', () => {
  test.each([
    [0, '0 membre', '0 membre'],
    [1, '1 membre', '1 membre'],
    [2, '2 membres', '2 membres'],
    [999, '999 membres', '999 membres'],
    [1000, '1k membres', '1\u202f000 membres'],
    [1500, '1.5k membres', '1\u202f500 membres'],
    [1550, '1.6k membres', '1\u202f550 membres'],
    [2000, '2k membres', '2\u202f000 membres'],
  ])('%i → %s / %s', (n, short, long) => {
    expect(membersShort(n)).toBe(short);
    // French grouping uses a narrow no-break space
    expect(membersLong(n).replace(/\s/g, ' ')).toBe(long.replace(/\s/g, ' '));
  });
});

const servers: PublicServer[] = [
  { id: '1', name: 'Zèbre', member_count: 5, description: 'Un club de jeux de société' },
  { id: '2', name: 'Éclair', member_count: 50, description: null },
  { id: '3', name: 'abeille', member_count: 20, description: 'Miel' },
  { id: '4', name: 'Fusée', member_count: 20 },
];

describe('filter and sort', () => {
  test.each([
    ['jeu', ['1']],
    ['JEU', ['1']],
    ['éclair', ['2']],
    ['  ', ['1', '2', '3', '4']],
    ['rien', []],
  ])('"%s" keeps %j (name or description)', (text, ids) => {
    expect(filterServers(servers, text).map((s) => s.id)).toEqual(ids);
  });

  test.each([
    ['recent', ['1', '2', '3', '4']],
    ['popular', ['2', '3', '4', '1']],
    // collation: É sorts with E, lower case with upper case, not by code point
    ['alpha', ['3', '2', '4', '1']],
  ] as const)('%s', (sort, ids) => {
    expect(sortServers(servers, sort).map((s) => s.id)).toEqual(ids);
  });

  test('sorting leaves the loaded list untouched', () => {
    sortServers(servers, 'alpha');
    expect(servers.map((s) => s.id)).toEqual(['1', '2', '3', '4']);
  });
});

describe('bio folding', () => {
  test.each([
    [189, false],
    [190, false],
    [191, true],
  ])('%i characters → cut %s', (n, cut) => {
    const bio = 'a'.repeat(n);
    const folded = foldedBio(bio);
    expect(folded.cut).toBe(cut);
    expect(folded.text).toBe(cut ? `${'a'.repeat(190)}…` : bio);
  });

  test('counts characters, not UTF-16 units', () => {
    expect(foldedBio('😀'.repeat(190)).cut).toBe(false);
    expect(foldedBio('😀'.repeat(191)).text).toBe(`${'😀'.repeat(190)}…`);
  });
});

describe('activity sentences', () => {
  const actor = { username: 'bob' };
  test.each<[Partial<FeedItem>, string | null]>([
    [{ type: 'server_join', server: { name: 'Club Lecture' } }, '@bob a rejoint Club Lecture'],
    [{ type: 'server_join' }, '@bob a rejoint un serveur'],
    [{ type: 'friend_join_server', server: { name: 'Club Lecture' } }, '@bob (ami) a rejoint Club Lecture'],
    [{ type: 'message_pin', channel: { name: 'livres' }, server: { name: 'Club Lecture' } }, '@bob a épinglé un message dans #livres sur Club Lecture'],
    [{ type: 'message_pin' }, '@bob a épinglé un message dans #un canal'],
    [{ type: 'mention' }, null],
  ])('%j', (item, sentence) => {
    expect(feedSentence({ id: 'x', actor, ...item } as FeedItem)).toBe(sentence);
  });

  test('filters by type, hiding unknown types everywhere', () => {
    const items = ['server_join', 'message_pin', 'friend_join_server', 'reaction'].map((type, i) => ({ id: String(i), type }));
    expect(feedFilter(items, 'all').map((i) => i.type)).toEqual(['server_join', 'message_pin', 'friend_join_server']);
    expect(feedFilter(items, 'friends').map((i) => i.type)).toEqual(['friend_join_server']);
    expect(feedFilter(items, 'servers').map((i) => i.type)).toEqual(['server_join', 'message_pin']);
  });
});

describe('paging and bars', () => {
  const page = (n: number) => Array.from({ length: n }, (_, i) => ({ id: String(i), type: 'server_join' }));
  test.each([
    [[19], null],
    [[20], 20],
    [[20, 20], 40],
    [[20, 7], null],
    [[20, 0], null],
  ])('pages %j → next offset %s', (sizes, next) => {
    expect(nextOffset(sizes.map(page))).toBe(next);
  });

  test.each([
    [0, 0, 4],
    [0, 50, 4],
    [1, 80, 4],
    [40, 80, 40],
    [80, 80, 80],
    [1, 1, 80],
  ])('count %i of largest %i → %i px', (count, largest, px) => {
    expect(barHeight(count, largest)).toBe(px);
  });

  test.each([
    [71, 0, true],
    [70, 0, false],
    [120, 59, true],
    [120, -60, false],
    [-120, 0, false],
  ])('swipe dx %i dy %i closes: %s', (dx, dy, closes) => {
    expect(closesPanel(dx, dy)).toBe(closes);
  });
});
