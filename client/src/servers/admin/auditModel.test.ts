import { describe, expect, test } from 'vitest';
import { actionLabel, actionSentence, auditAge, auditPage, detailsLine, dialogEntries, foundLine, panelEntries, type AuditEntry } from './auditModel';

const entry = (id: number, action: string, username: string | null = 'alice'): AuditEntry => ({ id: String(id), action, username, created_at: '2026-01-01T00:00:00Z' });

describe('action texts', () => {
  test.each([
    ['MEMBER_KICK', 'Membre expulsé', 'a expulsé un membre'],
    ['member_kick', 'member_kick', 'a expulsé un membre'],
    ['SERVER_UPDATE', 'Serveur modifié', 'a modifié le serveur'],
    ['MESSAGE_DELETE', 'Message supprimé', 'a supprimé un message'],
    // pins are the dialog's only: the panel falls back to the action text
    ['MESSAGE_PIN', 'Message épinglé', 'MESSAGE_PIN'],
    ['MESSAGE_UNPIN', 'Message désépinglé', 'MESSAGE_UNPIN'],
    ['WEBHOOK_CREATE', 'WEBHOOK_CREATE', 'WEBHOOK_CREATE'],
    ['', '', 'Inconnu'],
  ])('%s: label "%s", sentence "%s"', (action, label, sentence) => {
    expect(actionLabel(action)).toBe(label);
    expect(actionSentence(action)).toBe(sentence);
  });
});

describe('age of an entry', () => {
  const now = Date.parse('2026-06-10T12:00:00Z');
  const ago = (s: number) => new Date(now - s * 1000).toISOString();
  test.each([
    [0, "à l'instant"],
    [59, "à l'instant"],
    [60, 'il y a 1 min'],
    [3599, 'il y a 59 min'],
    [3600, 'il y a 1 h'],
    [86399, 'il y a 23 h'],
    [86400, 'il y a 1 j'],
    [3 * 86400 - 1, 'il y a 2 j'],
    // a clock running behind the service's
    [-30, "à l'instant"],
  ])('%i s → %s', (seconds, text) => {
    expect(auditAge(ago(seconds), now)).toBe(text);
  });

  test('an unreadable date shows no age', () => {
    expect(auditAge('hier', now)).toBe('');
  });
});

test('details: the first three pairs, objects written out', () => {
  expect(detailsLine({ count: 12, channel: 'général', changed: ['name', 'icon'], extra: 'x' })).toBe('count: 12 · channel: général · changed: ["name","icon"]');
  expect(detailsLine(null)).toBe('');
});

describe('filters', () => {
  const log = [entry(1, 'MEMBER_KICK', 'Alice'), entry(2, 'member_kick', 'bob'), entry(3, 'MEMBER_BAN', 'ALICIA'), entry(4, 'MEMBER_KICK', null)];

  test.each([
    ['every action, everyone', 'all', '', ['4', '3', '2', '1']],
    ['"Expulsions" in either case', 'MEMBER_KICK', '', ['4', '2', '1']],
    ['user name, any case, any part', 'all', 'ali', ['3', '1']],
    ['both', 'MEMBER_KICK', ' ALI ', ['1']],
    ['an actor-less entry matches no name', 'all', 'inconnu', []],
  ])('admin panel, %s', (_name, action, user, ids) => {
    expect(panelEntries(log, action, user).map((e) => e.id)).toEqual(ids);
  });

  test('the dialog keeps the received order and the exact action', () => {
    expect(dialogEntries(log, 'MEMBER_KICK').map((e) => e.id)).toEqual(['1', '4']);
    expect(dialogEntries(log, 'all').map((e) => e.id)).toEqual(['1', '2', '3', '4']);
  });
});

describe('pages of 50', () => {
  const many = (n: number) => Array.from({ length: n }, (_, i) => entry(i, 'MEMBER_JOIN'));
  test.each([
    [0, 1, 0, null],
    [50, 1, 50, null],
    [51, 1, 50, 'Charger plus (1 restant)'],
    [120, 1, 50, 'Charger plus (70 restants)'],
    [120, 2, 100, 'Charger plus (20 restants)'],
    [120, 3, 120, null],
  ])('%i entries, %i page(s): %i shown, %s', (total, pages, shown, more) => {
    const page = auditPage(many(total), pages);
    expect(page.shown).toHaveLength(shown);
    expect(page.more).toBe(more);
  });

  test.each([
    [0, '0 entrées trouvées'],
    [1, '1 entrée trouvée'],
    [2, '2 entrées trouvées'],
  ])('%i → %s', (n, text) => expect(foundLine(n)).toBe(text));
});
