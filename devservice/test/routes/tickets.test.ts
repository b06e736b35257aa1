import { describe, expect, test } from 'vitest';
import { PERM } from '../../src/domain/permissions.js';
import { grantDave, recordEvents, withMember } from '../helpers.js';

describe('tickets', () => {
  test('any member opens one (default priority medium); the owner sees everyone’s and is told', async () => {
    const s = await withMember();
    const events = recordEvents();
    const t = await s.bob('POST', '/servers/1/tickets', { title: '  Micro qui grésille ' });
    expect(t).toMatchObject({ status: 201, json: { title: 'Micro qui grésille', priority: 'medium', status: 'open', category_id: null, creator_id: '2', creator_username: 'bob' } });
    await s.dave('POST', '/servers/1/tickets', { title: 'Autre', priority: 'urgent' });
    expect((await s.alice('GET', '/servers/1/tickets')).json.map((x: { title: string }) => x.title)).toEqual(['Micro qui grésille', 'Autre']);
    const created = events.filter((d) => d.event.type === 'TICKET_CREATE');
    expect(created).toHaveLength(2);
    expect(created[0]!.to === 'users' && created[0]!.userIds.includes('1')).toBe(true);
  });

  test.each([
    ['a blank title', { title: '  ' }, 'Titre du ticket requis'],
    ['a title of 201', { title: 'x'.repeat(201) }, 'Titre trop long (200 caractères maximum)'],
    ['an unknown priority', { title: 'A', priority: 'critique' }, 'Priorité invalide'],
    ['a category of no one', { title: 'A', category_id: '999' }, 'Catégorie introuvable'],
  ])('creation refuses %s', async (_n, body, error) => {
    const s = await withMember();
    expect(await s.bob('POST', '/servers/1/tickets', body)).toMatchObject({ status: 400, json: { error } });
    expect((await s.bob('GET', '/servers/1/tickets')).json).toEqual([]);
  });

  test('only the creator moves a ticket, and not out of closed', async () => {
    const s = await withMember();
    const t = (await s.bob('POST', '/servers/1/tickets', { title: 'Micro' })).json;
    const path = `/servers/1/tickets/${t.id}`;
    // Not even the owner: the status is the creator's.
    expect(await s.alice('PATCH', path, { status: 'resolved' })).toMatchObject({ status: 403, json: { error: 'Seul l’auteur du ticket peut changer son statut' } });
    const events = recordEvents();
    for (const status of ['in_progress', 'resolved', 'closed']) expect((await s.bob('PATCH', path, { status })).json.status).toBe(status);
    expect(await s.bob('PATCH', path, { status: 'open' })).toMatchObject({ status: 400, json: { error: 'Ce ticket est fermé' } });
    expect(await s.bob('PATCH', path, { status: 'perdu' })).toMatchObject({ status: 400, json: { error: 'Statut invalide' } });
    expect(events.filter((d) => d.event.type === 'TICKET_UPDATE').map((d) => (d.event.ticket as { status: string }).status)).toEqual(['in_progress', 'resolved', 'closed']);
    expect((await s.bob('PATCH', '/servers/1/tickets/999', { status: 'open' })).status).toBe(404);
  });

  test('a member sees only the tickets they opened, and hears only of those; managing the server shows them all', async () => {
    const s = await withMember();
    const events = recordEvents();
    const bobs = (await s.bob('POST', '/servers/1/tickets', { title: 'Micro qui grésille' })).json;
    await s.dave('POST', '/servers/1/tickets', { title: 'Mot de passe oublié' });
    const titles = async (who: 'alice' | 'bob' | 'dave') => ((await s[who]('GET', '/servers/1/tickets')).json as { title: string }[]).map((t) => t.title);
    expect(await titles('bob')).toEqual(['Micro qui grésille']);
    expect(await titles('dave')).toEqual(['Mot de passe oublié']);
    expect(await titles('alice')).toEqual(['Micro qui grésille', 'Mot de passe oublié']);
    const told = events.filter((d) => d.event.type === 'TICKET_CREATE').map((d) => (d.to === 'users' ? [...d.userIds].sort() : []));
    expect(told).toEqual([['1', '2'], ['1', s.daveId].sort()]);
    // someone else's ticket is missing, not forbidden
    expect(await s.dave('PATCH', `/servers/1/tickets/${bobs.id}`, { status: 'closed' })).toMatchObject({ status: 404, json: { error: 'Ticket introuvable' } });
    await grantDave(s, 2 ** PERM.MANAGE_SERVER);
    expect(await titles('dave')).toEqual(['Micro qui grésille', 'Mot de passe oublié']);
  });

  test('outsiders get 404', async () => {
    const s = await withMember();
    await s.dave('POST', '/servers/1/leave');
    expect((await s.dave('GET', '/servers/1/tickets')).status).toBe(404);
    expect((await s.dave('POST', '/servers/1/tickets', { title: 'A' })).status).toBe(404);
  });
});

describe('categories', () => {
  test('MANAGE_SERVER creates them, members list them, tickets take them', async () => {
    const s = await withMember();
    expect(await s.bob('POST', '/servers/1/ticket-categories', { name: 'Audio' })).toMatchObject({ status: 403, json: { error: 'Permission refusée' } });
    const events = recordEvents();
    const cat = await s.alice('POST', '/servers/1/ticket-categories', { name: ' Audio ', emoji: '🎧' });
    expect(cat).toMatchObject({ status: 201, json: { name: 'Audio', emoji: '🎧' } });
    expect((await s.alice('POST', '/servers/1/ticket-categories', { name: 'Divers' })).json.emoji).toBeNull();
    expect((await s.alice('POST', '/servers/1/ticket-categories', { name: 'audio' })).status).toBe(409);
    expect((await s.dave('GET', '/servers/1/ticket-categories')).json.map((c: { name: string }) => c.name)).toEqual(['Audio', 'Divers']);
    expect(events.filter((d) => d.event.type === 'TICKET_CATEGORY_CREATE')).toHaveLength(2);
    expect((await s.dave('POST', '/servers/1/tickets', { title: 'Micro', category_id: cat.json.id })).json.category_id).toBe(cat.json.id);
  });

  test.each([
    ['an empty name', { name: '' }, 'Nom de la catégorie requis'],
    ['a name of 101', { name: 'x'.repeat(101) }, 'Nom trop long (100 caractères maximum)'],
    ['an emoji of 9', { name: 'A', emoji: '123456789' }, 'Emoji trop long (8 caractères maximum)'],
  ])('refuses %s', async (_n, body, error) => {
    const s = await withMember();
    expect(await s.alice('POST', '/servers/1/ticket-categories', body)).toMatchObject({ status: 400, json: { error } });
  });
});
