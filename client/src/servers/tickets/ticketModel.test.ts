import { expect, test } from 'vitest';
import { canChangeStatus, categoryBody, ticketBody, ticketColumns, type Ticket } from './ticketModel';

const ticket = (over: Partial<Ticket>): Ticket => ({ id: '1', title: 'Micro qui grésille', priority: 'medium', status: 'open', category_id: null, creator_id: 2, ...over });

test.each([
  ['the creator, open', ticket({}), '2', true],
  ['the creator, in progress', ticket({ status: 'in_progress' }), '2', true],
  ['the creator, resolved (may reopen)', ticket({ status: 'resolved' }), '2', true],
  ['the creator, closed', ticket({ status: 'closed' }), '2', false],
  ['another member', ticket({}), '1', false],
  ['another member, closed', ticket({ status: 'closed' }), '1', false],
  ['nobody signed in', ticket({}), undefined, false],
])('status choice for %s', (_, t, me, allowed) => {
  expect(canChangeStatus(t, me)).toBe(allowed);
});

test('columns come in their fixed order and follow the category filter', () => {
  const tickets = [
    ticket({ id: 'a', status: 'closed', category_id: 3 }),
    ticket({ id: 'b', status: 'open', category_id: '4' }),
    ticket({ id: 'c', status: 'open', category_id: null }),
    ticket({ id: 'd', status: 'in_progress', category_id: 3 }),
    ticket({ id: 'e', status: 'archived' }),
  ];
  const ids = (category: string | null) => ticketColumns(tickets, category).map((c) => [c.label, c.tickets.map((t) => t.id)]);
  expect(ids(null)).toEqual([
    ['Ouvert', ['b', 'c']],
    ['En cours', ['d']],
    ['Résolu', []],
    ['Fermé', ['a']],
  ]);
  expect(ids('3')).toEqual([
    ['Ouvert', []],
    ['En cours', ['d']],
    ['Résolu', []],
    ['Fermé', ['a']],
  ]);
  expect(ids('4').map(([, t]) => t)).toEqual([['b'], [], [], []]);
});

test.each([
  ['no category chosen', ['  Micro qui grésille ', 'medium', undefined], { title: 'Micro qui grésille', priority: 'medium' }],
  ['a category, its id sent as received', ['Écran noir', 'urgent', { id: 3, name: 'Matériel' }], { title: 'Écran noir', priority: 'urgent', category_id: 3 }],
] as const)('ticket body: %s', (_, [title, priority, category], body) => {
  expect(ticketBody(title, priority, category)).toEqual(body);
});

test.each([
  [' Matériel ', '', { name: 'Matériel' }],
  ['Matériel', ' 🎧 ', { name: 'Matériel', emoji: '🎧' }],
])('category body for %j %j', (name, emoji, body) => {
  expect(categoryBody(name, emoji)).toEqual(body);
});
