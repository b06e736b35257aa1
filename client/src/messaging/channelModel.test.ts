import { describe, expect, test } from 'vitest';
import { exportFileName, exportText, pickChannel, slowBadge, typingLine } from './channelModel';

const ch = (id: string, type: string, extra = {}) => ({ id, name: id, type, ...extra });

describe('channel choice', () => {
  const channels = [ch('v', 'voice'), ch('f', 'forum'), ch('a', 'archived-text', { archived: true }), ch('t', 'text'), ch('h', 'text', { hidden: true })];
  test.each([
    ['the stored channel when still eligible', 'f', 'f'],
    ['the first text channel when the stored one is hidden', 'h', 't'],
    ['the first text channel when the stored one is voice', 'v', 't'],
    ['the first text channel with nothing stored', null, 't'],
  ])('%s', (_n, last, expected) => expect(pickChannel(channels, last)).toBe(expected));
  test('a server without text or announcement channels gets the welcome page', () => {
    expect(pickChannel([ch('f', 'forum'), ch('v', 'voice')], null)).toBeNull();
  });
});

test.each([
  [[], null],
  [['ana'], "ana est en train d'écrire…"],
  [['ana', 'bo', 'cy'], 'ana, bo, cy écrivent…'],
  [['a', 'b', 'c', 'd'], 'Plusieurs personnes écrivent…'],
])('typing line for %j', (names, text) => expect(typingLine(names)).toBe(text));

test.each([
  [30, '30s'],
  [90, '1m'],
  [7200, '2h'],
])('slow badge %i', (s, text) => expect(slowBadge(s)).toBe(text));

test('export: sorted, attachment-only messages give only attachment lines, unknown author', () => {
  const now = new Date(2024, 4, 2, 9, 3);
  const text = exportText(
    'général',
    [
      { id: '2', created_at: new Date(2024, 4, 1, 10, 5).toISOString(), content: null, attachments: [{ id: 'a', url: '/uploads/x', filename: 'plan.pdf', content_type: 'application/pdf', size: 1 }] },
      { id: '1', created_at: new Date(2024, 4, 1, 9, 0).toISOString(), author_username: 'bob', content: 'salut' },
    ],
    now,
  );
  expect(text.split('\n')).toEqual([
    '# Conversation — #général',
    '# Exporté le 2024-05-02 09:03',
    '# 2 message(s)',
    '',
    '[2024-05-01 09:00] bob: salut',
    '[2024-05-01 10:05] inconnu: [Pièce jointe: plan.pdf]',
  ]);
  expect(exportFileName('général', new Date(Date.UTC(2024, 4, 2, 23)))).toBe('quillnest-général-2024-05-02.txt');
});
