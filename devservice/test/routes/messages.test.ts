import { describe, expect, test } from 'vitest';
import { signedInTrio, recordEvents, withMember } from '../helpers.js';

const MSGS = '/servers/1/channels/7/messages';
const signedIn = signedInTrio;


describe('message pages', () => {
  test('the demo history of général: hundreds of messages over days, with replies, reactions, code and links', async () => {
    const { alice } = await signedIn();
    const all: any[] = [];
    let page = (await alice('GET', MSGS)).json;
    expect(page).toHaveLength(50);
    while (page.length) {
      all.unshift(...page);
      page = (await alice('GET', `${MSGS}?before=${page[0].id}&limit=100`)).json;
    }
    expect(all.length).toBeGreaterThanOrEqual(300);
    const days = new Set(all.map((m) => m.created_at.slice(0, 10)));
    expect(days.size).toBeGreaterThanOrEqual(5);
    const times = all.map((m) => Date.parse(m.created_at));
    expect([...times].sort((a, b) => a - b)).toEqual(times);
    expect(all.some((m) => m.reply_to && m.reply_to_username && m.reply_to_content)).toBe(true);
    expect(all.some((m) => m.reactions.length > 0)).toBe(true);
    expect(all.some((m) => m.content.includes('```'))).toBe(true);
    expect(all.some((m) => /https:\/\//.test(m.content))).toBe(true);
  });

  test('around centres the page on the message; an unknown around id gives an empty page, an unknown before id 404', async () => {
    const { alice } = await signedIn();
    const latest = (await alice('GET', MSGS)).json;
    const older = (await alice('GET', `${MSGS}?before=${latest[0].id}&limit=50`)).json;
    expect(older).toHaveLength(50);
    expect(older.at(-1).id).not.toBe(latest[0].id);
    const target = older[10].id;
    const around = (await alice('GET', `${MSGS}?around=${target}&limit=50`)).json;
    expect(around).toHaveLength(50);
    expect(around.findIndex((m: { id: string }) => m.id === target)).toBe(25);
    expect((await alice('GET', `${MSGS}?around=999999&limit=50`)).json).toEqual([]);
    expect((await alice('GET', `${MSGS}?before=999999&limit=50`)).status).toBe(404);
    expect((await alice('GET', `${MSGS}?limit=abc`)).status).toBe(400);
  });

  test('someone outside the server gets 404 and cannot follow the channel', async () => {
    const { dave, ctx } = await signedIn();
    expect((await dave('GET', MSGS)).status).toBe(404);
    expect((await dave('POST', MSGS, { content: 'hé' })).status).toBe(404);
    expect(ctx.gateway!.channelAccess(ctx.state, '1', '7')).toBe(true);
    const daveId = [...ctx.state.users.byId.values()].find((u) => u.username === 'dave')!.id;
    expect(ctx.gateway!.channelAccess(ctx.state, daveId, '7')).toBe(false);
  });
});

describe('sending', () => {
  test('a message reaches every member, the author included, with its reply fields', async () => {
    const { alice, bob } = await signedIn();
    const seen = recordEvents();
    const target = (await alice('GET', MSGS)).json.at(-1);
    const res = await bob('POST', MSGS, { content: 'Bonjour **alice**', reply_to: target.id, has_attachments: false });
    expect(res.status).toBe(201);
    expect(res.json).toMatchObject({ content: 'Bonjour **alice**', author_username: 'bob', reply_to: target.id, reply_to_content: target.content });
    const created = seen.find((d) => d.event.type === 'MESSAGE_CREATE')!;
    expect(created).toMatchObject({ to: 'users', userIds: ['1', '2', '3'] });
    expect(created.event).toMatchObject({ server_id: '1', pending_attachments: false, message: { id: res.json.id, channel_id: '7' } });
    expect((await alice('GET', MSGS)).json.at(-1).id).toBe(res.json.id);
  });

  test.each([
    ['Message vide', { content: '   ' }, 400],
    ['Message trop long (4000 caractères maximum)', { content: 'x'.repeat(4001) }, 400],
    ['Contenu invalide', { content: 42 }, 400],
    ['Message cité introuvable', { content: 'ok', reply_to: '999999' }, 400],
    ['Durée invalide', { content: 'ok', expires_at_seconds: -5 }, 400],
  ])('bad input is refused with "%s"', async (error, body, status) => {
    const { alice } = await signedIn();
    const res = await alice('POST', MSGS, body);
    expect(res).toEqual({ status, json: { error } });
  });

  test('attachment-only messages are announced as pending; ephemeral ones vanish once expired', async () => {
    const { alice, ctx } = await signedIn();
    const seen = recordEvents();
    const res = await alice('POST', MSGS, { content: null, has_attachments: true });
    expect(res.status).toBe(201);
    expect(seen.find((d) => d.event.type === 'MESSAGE_CREATE')!.event.pending_attachments).toBe(true);
    const eph = await alice('POST', MSGS, { content: 'éphémère', expires_at_seconds: 60 });
    expect(Date.parse(eph.json.expires_at)).toBeGreaterThan(Date.now());
    ctx.state.chat.byId.get(eph.json.id)!.expires_at = new Date(Date.now() - 1000).toISOString();
    expect((await alice('GET', MSGS)).json.map((m: { id: string }) => m.id)).not.toContain(eph.json.id);
  });

  test('announcements: a plain member is refused, a moderator may post', async () => {
    const { bob, dave } = await withMember();
    expect(await dave('POST', '/servers/1/channels/8/messages', { content: 'annonce' })).toMatchObject({ status: 403 });
    expect((await bob('POST', '/servers/1/channels/8/messages', { content: 'annonce' })).status).toBe(201);
  });

  test('slow mode answers 429 with retry_after to plain members and lets moderators through', async () => {
    const { alice, bob, dave } = await withMember();
    const ch = (await alice('POST', '/servers/1/channels', { name: 'lent', type: 'text', slowmode_delay: 30 })).json;
    const path = `/servers/1/channels/${ch.id}/messages`;
    expect((await dave('POST', path, { content: 'un' })).status).toBe(201);
    const second = await dave('POST', path, { content: 'deux' });
    expect(second.status).toBe(429);
    expect(second.json.retry_after).toBeGreaterThan(25);
    expect(second.json.retry_after).toBeLessThanOrEqual(30);
    expect((await bob('POST', path, { content: 'un' })).status).toBe(201);
    expect((await bob('POST', path, { content: 'deux' })).status).toBe(201);
  });
});

describe('changes to a message', () => {
  test('only the author edits; the author or a moderator deletes; the channel hears of both', async () => {
    const { alice, bob, dave } = await withMember();
    const seen = recordEvents();
    const mine = (await dave('POST', MSGS, { content: 'avant' })).json;
    expect((await alice('PATCH', `${MSGS}/${mine.id}`, { content: 'piraté' })).status).toBe(403);
    const edited = await dave('PATCH', `${MSGS}/${mine.id}`, { content: 'après' });
    expect(edited.status).toBe(200);
    const update = seen.find((d) => d.event.type === 'MESSAGE_UPDATE')!;
    expect(update).toMatchObject({ to: 'channel', channelId: '7', event: { message_id: mine.id, content: 'après' } });
    expect(update.event.edited_at).toEqual(expect.any(String));

    const aliceMsg = (await alice('POST', MSGS, { content: 'à moi' })).json;
    expect((await dave('DELETE', `${MSGS}/${aliceMsg.id}`)).status).toBe(403);
    expect((await bob('DELETE', `${MSGS}/${mine.id}`)).status).toBe(204);
    expect(seen.find((d) => d.event.type === 'MESSAGE_DELETE')).toMatchObject({ to: 'channel', event: { message_id: mine.id } });
    expect((await dave('PATCH', `${MSGS}/${mine.id}`, { content: 'encore' })).status).toBe(404);
  });

  test('reactions count per user, remove at zero, and list who reacted', async () => {
    const { alice, bob } = await signedIn();
    const seen = recordEvents();
    const msg = (await alice('POST', MSGS, { content: 'réagissez' })).json;
    const path = `${MSGS}/${msg.id}/reactions/${encodeURIComponent('🎉')}`;
    await alice('PUT', path);
    await alice('PUT', path);
    await bob('PUT', path);
    expect(seen.filter((d) => d.event.type === 'REACTION_ADD')).toHaveLength(2);
    const page = (await bob('GET', MSGS)).json;
    expect(page.at(-1).reactions).toEqual([{ emoji: '🎉', count: 2, me: true }]);
    const who = await alice('GET', `/reactions?message_id=${msg.id}&emoji=${encodeURIComponent('🎉')}`);
    expect(who.json.users.map((u: { username: string }) => u.username)).toEqual(['alice', 'bob']);
    await alice('DELETE', path);
    await bob('DELETE', path);
    expect((await bob('GET', MSGS)).json.at(-1).reactions).toEqual([]);
    expect(seen.filter((d) => d.event.type === 'REACTION_REMOVE').map((d) => d.event.user_id)).toEqual(['1', '2']);
    expect((await alice('PUT', `${MSGS}/${msg.id}/reactions/${encodeURIComponent('a/b')}`)).status).toBe(400);
  });

  test('pins need the right, are listed newest first and announced', async () => {
    const { alice, dave } = await withMember();
    const seen = recordEvents();
    const msg = (await dave('POST', MSGS, { content: 'à épingler' })).json;
    expect((await dave('POST', `${MSGS}/${msg.id}/pin`)).status).toBe(403);
    expect((await alice('POST', `${MSGS}/${msg.id}/pin`)).status).toBe(204);
    expect(seen.find((d) => d.event.type === 'MESSAGE_PIN_UPDATE')!.event).toMatchObject({ message_id: msg.id, pinned: true });
    const pins = (await dave('GET', '/servers/1/channels/7/pins')).json;
    expect(pins[0].id).toBe(msg.id);
    expect(pins.every((m: { pinned: boolean }) => m.pinned)).toBe(true);
    await alice('DELETE', `${MSGS}/${msg.id}/pin`);
    expect((await dave('GET', '/servers/1/channels/7/pins')).json.map((m: { id: string }) => m.id)).not.toContain(msg.id);
  });
});
