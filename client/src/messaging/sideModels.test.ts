import { afterEach, describe, expect, test, vi } from 'vitest';
import { addTag, sortPosts, visiblePosts, type ForumPost } from './forum/forumModel';
import { barWidth, mayClose, mayVote, optionLabel, share, type Poll } from './polls/pollModel';
import { cutText, groupItems, groupOf, kindOf, messageRoute, sizeText, type SavedItem } from './saved/savedModel';
import { dueLabel, dueTone } from './tasks/taskModel';
import { chipName, threadRowName, throttle, typingText, typingTracker } from './threads/threadModel';

describe('forum tags', () => {
  test.each([
    [[], '  Bug Report ', ['bug-report']],
    [[], 'a\tb', ['a-b']],
    [[], 'x'.repeat(21), []],
    [[], '   ', []],
    [['bug-report'], 'BUG report', ['bug-report']],
    [['a', 'b', 'c', 'd', 'e'], 'f', ['a', 'b', 'c', 'd', 'e']],
  ])('%j + %j → %j', (chosen, raw, out) => expect(addTag(chosen, raw)).toEqual(out));
});

const post = (id: string, over: Partial<ForumPost> = {}): ForumPost => ({
  id,
  title: id,
  content: '',
  creator_id: '1',
  creator_username: 'alice',
  created_at: '2026-01-01T00:00:00.000Z',
  reply_count: 0,
  tags: [],
  pinned: false,
  locked: false,
  ...over,
});

describe('forum filter and sort', () => {
  const posts = [
    post('old-answered', { created_at: '2026-01-01T00:00:00.000Z', last_reply_at: '2026-01-09T00:00:00.000Z', tags: ['bug'] }),
    post('new-quiet', { created_at: '2026-01-05T00:00:00.000Z', content: 'Une Panne' }),
    post('pinned-oldest', { created_at: '2025-01-01T00:00:00.000Z', pinned: true }),
  ];
  test.each([
    ['recent', ['pinned-oldest', 'new-quiet', 'old-answered']],
    ['active', ['pinned-oldest', 'old-answered', 'new-quiet']],
  ] as const)('%s', (sort, ids) => expect(sortPosts(posts, sort).map((p) => p.id)).toEqual(ids));
  test.each([
    ['  PANNE ', null, ['new-quiet']],
    ['', 'bug', ['old-answered']],
    ['panne', 'bug', []],
    ['QUIET', null, ['new-quiet']],
  ])('query %j tag %j', (q, tag, ids) => expect(visiblePosts(posts, q, tag, 'recent').map((p) => p.id)).toEqual(ids));
});

describe('poll shares', () => {
  const poll = (votes: number[], over: Partial<Poll> = {}): Poll => ({
    question: 'q',
    total_votes: votes.reduce((a, b) => a + b, 0),
    ends_at: null,
    creator_id: '1',
    options: votes.map((v, i) => ({ id: String(i), text: `o${i}`, votes: v, voted: false })),
    ...over,
  });
  test.each([
    [[0, 0], [0, 0], [0, 0]],
    [[1, 2], [33, 67], [33, 67]],
    [[1, 99], [1, 99], [2, 99]],
  ])('votes %j → %j, bars %j', (votes, shares, bars) => {
    const p = poll(votes);
    const s = p.options.map((o) => share(o.votes, p.total_votes));
    expect(s).toEqual(shares);
    expect(s.map(barWidth)).toEqual(bars);
  });
  test('an ended poll offers no vote and no close; one voted option ends voting even on multiple choice', () => {
    const now = Date.parse('2026-01-02T00:00:00Z');
    expect(mayVote(poll([0, 0], { ends_at: '2026-01-01T00:00:00Z' }), now)).toBe(false);
    expect(mayClose(poll([0, 0], { ends_at: '2026-01-01T00:00:00Z' }), '1', now)).toBe(false);
    expect(mayClose(poll([0, 0]), '2', now)).toBe(false);
    const voted = poll([1, 0]);
    voted.options[0]!.voted = true;
    expect(mayVote(voted, now)).toBe(false);
    expect(optionLabel('Lundi', 50, 1)).toBe('Lundi : 50% (1 vote)');
    expect(optionLabel('Mardi', 0, 0)).toBe('Mardi : 0% (0 votes)');
  });
});

describe('task due dates', () => {
  const now = Date.parse('2026-12-14T12:00:00');
  test.each([
    ['in 23 hours', new Date(now + 23 * 3_600_000).toISOString(), 'soon'],
    ['yesterday', new Date(now - 86_400_000).toISOString(), 'past'],
    ['next week', new Date(now + 7 * 86_400_000).toISOString(), 'later'],
    ['none', null, null],
  ])('%s', (_n, iso, tone) => expect(dueTone(iso, now)).toBe(tone));
  test('day and short month', () => expect(dueLabel('2026-12-14T12:00:00')).toBe('14 déc.'));
});

const item = (over: Partial<SavedItem>): SavedItem => ({
  id: 'x',
  message_id: 'm',
  channel_id: 'c',
  server_id: 's',
  server_name: 'S',
  channel_name: 'général',
  author_username: 'alice',
  author_avatar: null,
  content: '',
  created_at: '2026-01-01T00:00:00Z',
  saved_at: '2026-01-01T00:00:00Z',
  attachments: [],
  ...over,
});
const file = (filename: string, content_type: string) => ({ url: '/u', filename, content_type, size: 1 });

describe('saved items', () => {
  test.each([
    ['image by type', item({ attachments: [file('a', 'image/png')] }), 'image'],
    ['image by name', item({ attachments: [file('PHOTO.AVIF', 'application/octet-stream')] }), 'image'],
    ['image and link', item({ content: 'https://x.fr', attachments: [file('a.png', '')] }), 'image'],
    ['file', item({ attachments: [file('a.pdf', 'application/pdf')] }), 'file'],
    ['link', item({ content: 'voir http://a.b' }), 'link'],
    ['bare scheme', item({ content: 'https:// ' }), 'text'],
    ['text', item({ content: 'bonjour' }), 'text'],
  ])('%s', (_n, i, kind) => expect(kindOf(i)).toBe(kind));

  // Wednesday 2 December 2026, noon: Monday is 30 November, so the week starts in the previous month.
  const now = new Date(2026, 11, 2, 12);
  test.each([
    [new Date(2026, 11, 2, 0, 1), "Aujourd'hui"],
    [new Date(2026, 11, 1, 23), 'Cette semaine'],
    [new Date(2026, 10, 30, 0, 0), 'Cette semaine'],
    [new Date(2026, 10, 29, 23, 59), 'Plus ancien'],
  ])('%s → %s', (d, g) => expect(groupOf(d.toISOString(), now)).toBe(g));
  test('month ends: earlier this month is "Ce mois"; on Sunday 1 November the last days of October are still this week', () => {
    expect(groupOf(new Date(2026, 10, 10).toISOString(), new Date(2026, 10, 20, 12))).toBe('Ce mois');
    expect(groupOf(new Date(2026, 9, 31, 23).toISOString(), new Date(2026, 10, 1, 12))).toBe('Cette semaine');
    expect(groupOf(new Date(2026, 9, 25, 23).toISOString(), new Date(2026, 10, 1, 12))).toBe('Plus ancien');
  });
  test('"Plus ancien" order reverses inside groups and keeps "Aujourd\'hui" first', () => {
    const items = [
      item({ id: 'old', saved_at: new Date(2026, 5, 1).toISOString() }),
      item({ id: 't1', saved_at: new Date(2026, 11, 2, 8).toISOString() }),
      item({ id: 't2', saved_at: new Date(2026, 11, 2, 9).toISOString() }),
    ];
    expect(groupItems(items, false, now).map(([g, l]) => [g, l.map((i) => i.id)])).toEqual([
      ["Aujourd'hui", ['t2', 't1']],
      ['Plus ancien', ['old']],
    ]);
    expect(groupItems(items, true, now).map(([g, l]) => [g, l.map((i) => i.id)])).toEqual([
      ["Aujourd'hui", ['t1', 't2']],
      ['Plus ancien', ['old']],
    ]);
  });
  test.each([
    [0, '0 o'],
    [1023, '1023 o'],
    [1024, '1.0 Ko'],
    [1_048_575, '1024.0 Ko'],
    [1_048_576, '1.0 Mo'],
    [5_347_737, '5.1 Mo'],
  ])('%i bytes → %s', (n, s) => expect(sizeText(n)).toBe(s));
  test('the cut keeps whole emojis', () => {
    const text = `${'a'.repeat(199)}👍🏽 fin`;
    expect(cutText(text)).toBe(`${'a'.repeat(199)}…`);
    expect(cutText('court')).toBe('court');
    expect(cutText('b'.repeat(201))).toBe(`${'b'.repeat(200)}…`);
  });
  test('routes to the message', () => {
    expect(messageRoute({ server_id: '1', channel_id: '7', message_id: '9' })).toBe('/servers/1/channels/7?highlight=9');
    expect(messageRoute({ server_id: null, channel_id: '5', message_id: '9' })).toBe('/dms/5?highlight=9');
  });
});

describe('thread rows, chips and typing', () => {
  const t = { id: '1', title: 'Tests', creator_username: 'bob', message_count: 1, last_activity: '', locked: false, archived: false };
  test.each([
    [{ unread_count: 0 }, 'Tests, 1 message, par bob, — il y a 5 minutes'],
    [{ unread_count: 1, message_count: 3 }, 'Tests, 1 message non lu, 3 messages, par bob, — il y a 5 minutes'],
    [{ unread_count: 150, message_count: 150 }, 'Tests, 99+ messages non lus, 150 messages, par bob, — il y a 5 minutes'],
  ])('%j', (over, name) => expect(threadRowName({ ...t, ...over }, 'il y a 5 minutes')).toBe(name));
  test.each([
    [{ emoji: '❤️', count: 1, me: true }, '❤️ 1 réaction'],
    [{ emoji: '👍', count: 2, me: false, users: ['alice', 'bob'] }, '👍 2 réactions — alice, bob'],
  ])('chip %j', (r, name) => expect(chipName(r)).toBe(name));
  test('typing line', () => {
    expect(typingText(['bob'])).toBe('bob écrit…');
    expect(typingText(['bob', 'carol'])).toBe('bob, carol écrivent…');
  });

  afterEach(() => vi.useRealTimers());
  test('sends at most once per 2 s', () => {
    let now = 0;
    const gate = throttle(2000, () => now);
    const sent: number[] = [];
    for (const t of [0, 500, 1999, 2000, 2100, 4100]) {
      now = t;
      gate(() => sent.push(t));
    }
    expect(sent).toEqual([0, 2000, 4100]);
  });
  test('a remote name stays 3 s after its last event; reset clears every name', () => {
    vi.useFakeTimers();
    const seen: string[][] = [];
    const tr = typingTracker((n) => seen.push(n));
    tr.seen('2', 'bob');
    vi.advanceTimersByTime(2000);
    tr.seen('2', 'bob');
    tr.seen('3', 'carol');
    vi.advanceTimersByTime(2999);
    expect(seen.at(-1)).toEqual(['bob', 'carol']);
    vi.advanceTimersByTime(1);
    expect(seen.at(-1)).toEqual([]);
    tr.seen('2', 'bob');
    tr.reset();
    expect(seen.at(-1)).toEqual([]);
    vi.advanceTimersByTime(5000);
    expect(seen.at(-1)).toEqual([]);
  });
});
