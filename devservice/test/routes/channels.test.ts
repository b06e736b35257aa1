import { describe, expect, test } from 'vitest';
import { recordEvents, signedInTrio } from '../helpers.js';

const signedIn = signedInTrio;

describe('creating channels', () => {
  test('channel creation needs MANAGE_CHANNELS; the event reaches every member, author included', async () => {
    const { alice, bob } = await signedIn();
    const denied = await bob('POST', '/servers/1/channels', { name: 'nope' });
    expect(denied).toEqual({ status: 403, json: { error: 'Permission refusée' } });
    const seen = recordEvents();
    const r = await alice('POST', '/servers/1/channels', { name: ' détente ', type: 'voice', category_id: '4', user_limit: 5, slowmode_delay: 30, topic: 'ignored' });
    expect(r.status).toBe(201);
    expect(r.json).toMatchObject({ name: 'détente', type: 'voice', category_id: '4', position: 4, user_limit: 5, slowmode_delay: 0, topic: null, hidden: false });
    expect(seen).toHaveLength(1);
    expect(seen[0]).toMatchObject({ to: 'users', event: { type: 'CHANNEL_CREATE', server_id: '1' } });
    expect((seen[0] as { userIds: string[] }).userIds.sort()).toEqual(['1', '2', '3']);
  });

  test.each([
    [{ name: 'x', type: 'category' }, 'Type de canal invalide'],
    [{ name: 'x', category_id: '999' }, 'Catégorie introuvable'],
    [{ name: 'x', slowmode_delay: -1 }, 'Mode lent invalide'],
    [{ name: 'x', topic: 'y'.repeat(1025) }, 'Description invalide (1024 caractères maximum)'],
    [{ type: 'text' }, 'Nom du canal requis'],
  ])('channel creation refuses %j and creates nothing', async (body, error) => {
    const { alice } = await signedIn();
    expect(await alice('POST', '/servers/1/channels', body)).toEqual({ status: 400, json: { error } });
    expect((await alice('GET', '/servers/1')).json.channels).toHaveLength(4);
  });
});

describe('listing', () => {
  test('channels carry their type', async () => {
    const { alice, dave } = await signedIn();
    const channels = (await alice('GET', '/servers/1/channels')).json as { id: string; type: string }[];
    expect(channels.find((c) => c.id === '10')!.type).toBe('voice');
    expect((await dave('GET', '/servers/1/channels')).status).toBe(404);
  });
});

describe('ordering, moving, archiving, hiding', () => {
  test('reorder swaps the listed channels among their own positions', async () => {
    const { alice, bob } = await signedIn();
    await alice('POST', '/servers/1/channels', { name: 'hors-catégorie' });
    expect((await alice('PATCH', '/servers/1/channels/reorder', { channel_ids: ['9', '7', '8'] })).status).toBe(200);
    const names = (await bob('GET', '/servers/1')).json.channels.map((c: { name: string }) => c.name);
    expect(names).toEqual(['entraide', 'hors-catégorie', 'général', 'annonces', 'Salon vocal']);
    expect((await bob('PATCH', '/servers/1/channels/reorder', { channel_ids: ['7', '9'] })).status).toBe(403);
    expect((await alice('PATCH', '/servers/1/channels/reorder', { channel_ids: ['7', '7'] })).status).toBe(400);
    expect((await alice('PATCH', '/servers/1/channels/reorder', { channel_ids: ['7', 'nope'] })).status).toBe(400);
  });

  test('moving to no category and back; deleting a category keeps its channels', async () => {
    const { alice } = await signedIn();
    const moved = await alice('PATCH', '/channels/8/move', { category_id: null });
    expect(moved.json).toMatchObject({ id: '8', category_id: null });
    expect((await alice('PATCH', '/channels/8/move', { category_id: '42' })).status).toBe(400);
    expect((await alice('DELETE', '/servers/1/categories/4')).status).toBe(204);
    const detail = (await alice('GET', '/servers/1')).json;
    expect(detail.channels.every((c: { category_id: null }) => c.category_id === null)).toBe(true);
    expect(detail.channels).toHaveLength(4);
    expect((await alice('GET', '/servers/1/categories')).json).toEqual([]);
  });

  test('archive toggles for everyone; hiding is per user', async () => {
    const { alice, bob } = await signedIn();
    expect((await alice('PATCH', '/servers/1/channels/8/archive')).json.archived).toBe(true);
    expect((await bob('GET', '/servers/1')).json.channels.find((c: { id: string }) => c.id === '8').archived).toBe(true);
    expect((await alice('PATCH', '/servers/1/channels/8/archive')).json.archived).toBe(false);
    expect((await bob('POST', '/channels/9/hide')).status).toBe(204);
    const hidden = (who: typeof alice) => who('GET', '/servers/1').then((r) => r.json.channels.find((c: { id: string }) => c.id === '9').hidden);
    expect(await hidden(bob)).toBe(true);
    expect(await hidden(alice)).toBe(false);
    await bob('DELETE', '/channels/9/hide');
    expect(await hidden(bob)).toBe(false);
  });
});
