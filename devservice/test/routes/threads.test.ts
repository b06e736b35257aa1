import { describe, expect, test } from 'vitest';
import { THREAD_PERM, relayThreadTyping } from '../../src/domain/threads.js';
import { recordEvents, withMember } from '../helpers.js';

const CH = '/servers/1/channels/7';

async function demoThread(s: Awaited<ReturnType<typeof withMember>>) {
  const list = (await s.alice('GET', `${CH}/threads`)).json as any[];
  return list.find((t) => t.title === 'Tests de la version');
}

/** Takes a right away from @everyone. */
function revoke(s: Awaited<ReturnType<typeof withMember>>, bit: number) {
  const everyone = [...s.ctx.state.community.roles.values()].find((r) => r.server_id === '1' && r.is_everyone)!;
  everyone.permissions -= 2 ** bit;
}

describe('threads', () => {
  test('the demo thread hangs off bob’s message with its three replies', async () => {
    const s = await withMember();
    const t = await demoThread(s);
    expect(t).toMatchObject({ creator_username: 'bob', message_count: 3, unread_count: 0, locked: false, archived: false });
    expect(s.ctx.state.chat.byId.get(t.parent_message_id)?.content).toBe('Qui veut tester la nouvelle version ?');
    const msgs = (await s.alice('GET', `${CH}/threads/${t.id}/messages`)).json;
    expect(msgs.map((m: any) => m.author_username)).toEqual(['alice', 'carol', 'bob']);
    expect(msgs[0]).toMatchObject({ author: { username: 'alice' }, user_id: '1', author_id: '1', reactions: [] });
  });

  test('one thread per parent message; a message of another channel is not a parent', async () => {
    const s = await withMember();
    const t = await demoThread(s);
    const again = await s.bob('POST', `${CH}/threads`, { first_message: 'encore', parent_message_id: t.parent_message_id });
    expect(again.status).toBe(409);
    const foreign = await s.bob('POST', `${CH}/threads`, { first_message: 'x', parent_message_id: '999999' });
    expect(foreign.status).toBe(404);
  });

  test('a thread made on its own: default title, the first message, events, unread counted per user and reset on load', async () => {
    const s = await withMember();
    const seen = recordEvents();
    const made = await s.alice('POST', `${CH}/threads`, { first_message: '  Premier  ' });
    expect(made.status).toBe(201);
    const tid = made.json.thread.id;
    expect(made.json.thread).toMatchObject({ title: 'Nouveau fil', parent_message_id: null, message_count: 1 });
    expect(seen.map((d) => d.event.type)).toEqual(['THREAD_CREATE', 'THREAD_MESSAGE', 'THREAD_UPDATE']);
    expect(seen[1]!.event).toMatchObject({ thread_id: tid, parent_id: null, channel_id: '7' });
    await s.alice('POST', `${CH}/threads/${tid}/messages`, { content: 'deux' });
    const bobView = ((await s.bob('GET', `${CH}/threads`)).json as any[]).find((t) => t.id === tid);
    expect(bobView.unread_count).toBe(2);
    expect(((await s.alice('GET', `${CH}/threads`)).json as any[]).find((t) => t.id === tid).unread_count).toBe(0);
    await s.bob('GET', `${CH}/threads/${tid}/messages`);
    expect(((await s.bob('GET', `${CH}/threads`)).json as any[]).find((t) => t.id === tid).unread_count).toBe(0);
  });

  test.each([
    [{ first_message: '   ' }, 400, 'Le premier message est requis'],
    [{ first_message: 'x'.repeat(4001) }, 400, 'Message trop long (4000 caractères maximum)'],
    [{ first_message: 'x', title: 't'.repeat(101) }, 400, 'Titre trop long (100 caractères maximum)'],
    [{ first_message: 'x', title: 42 }, 400, 'Titre invalide'],
  ])('creation refuses %j', async (body, status, error) => {
    const s = await withMember();
    expect(await s.bob('POST', `${CH}/threads`, body)).toEqual({ status, json: { error } });
  });

  test('archive and lock: by the creator or MANAGE_THREADS only; archived or locked threads refuse messages', async () => {
    const s = await withMember();
    const t = await demoThread(s); // bob's
    const url = `${CH}/threads/${t.id}`;
    expect(await s.dave('PATCH', url, { archived: true })).toEqual({ status: 403, json: { error: 'Permission refusée' } });
    expect((await s.bob('PATCH', url, { locked: true })).json.locked).toBe(true);
    expect(await s.dave('POST', `${url}/messages`, { content: 'x' })).toEqual({ status: 403, json: { error: 'Ce fil est verrouillé' } });
    expect((await s.alice('POST', `${url}/messages`, { content: 'modération' })).status).toBe(201);
    expect((await s.alice('PATCH', url, { archived: true, locked: false })).json).toMatchObject({ archived: true, locked: false });
    expect(await s.bob('POST', `${url}/messages`, { content: 'x' })).toEqual({ status: 403, json: { error: 'Ce fil est archivé' } });
    expect((await s.bob('PATCH', url, { archived: 'oui' })).status).toBe(400);
  });

  test('rights: USE_THREADS to read, CREATE_PUBLIC_THREADS to create, SEND_IN_THREADS to answer; outsiders 404', async () => {
    const s = await withMember();
    const t = await demoThread(s);
    revoke(s, THREAD_PERM.SEND_IN_THREADS);
    expect(await s.dave('POST', `${CH}/threads/${t.id}/messages`, { content: 'x' })).toEqual({ status: 403, json: { error: 'Permission refusée' } });
    revoke(s, THREAD_PERM.CREATE_PUBLIC_THREADS);
    expect((await s.dave('POST', `${CH}/threads`, { first_message: 'x' })).status).toBe(403);
    revoke(s, THREAD_PERM.USE_THREADS);
    expect((await s.dave('GET', `${CH}/threads`)).status).toBe(403);
    expect((await s.alice('GET', `${CH}/threads`)).status).toBe(200);
    await s.dave('POST', '/servers/1/leave');
    expect((await s.dave('GET', `${CH}/threads/${t.id}/messages`)).status).toBe(404);
  });

  test('messages: own edit and delete, reactions toggle with names, all announced', async () => {
    const s = await withMember();
    const t = await demoThread(s);
    const url = `${CH}/threads/${t.id}/messages`;
    const [aliceMsg] = (await s.alice('GET', url)).json;
    expect((await s.bob('PATCH', `${url}/${aliceMsg.id}`, { content: 'pirate' })).status).toBe(403);
    expect((await s.alice('PATCH', `${url}/${aliceMsg.id}`, { content: ' ' })).status).toBe(400);
    const seen = recordEvents();
    const edited = await s.alice('PATCH', `${url}/${aliceMsg.id}`, { content: 'Moi !' });
    expect(edited.json).toMatchObject({ content: 'Moi !' });
    expect(edited.json.edited_at).toBeTruthy();
    await s.bob('PUT', `${url}/${aliceMsg.id}/reactions/${encodeURIComponent('❤️')}`);
    const r = await s.alice('PUT', `${url}/${aliceMsg.id}/reactions/${encodeURIComponent('❤️')}`);
    expect(r.json.reactions).toEqual([{ emoji: '❤️', count: 2, me: true, users: ['bob', 'alice'] }]);
    const off = await s.bob('PUT', `${url}/${aliceMsg.id}/reactions/${encodeURIComponent('❤️')}`);
    expect(off.json.reactions).toEqual([{ emoji: '❤️', count: 1, me: false, users: ['alice'] }]);
    expect((await s.bob('DELETE', `${url}/${aliceMsg.id}`)).status).toBe(403);
    expect((await s.alice('DELETE', `${url}/${aliceMsg.id}`)).status).toBe(200);
    expect(seen.map((d) => d.event.type)).toEqual(['THREAD_MESSAGE_EDIT', 'THREAD_REACTION_TOGGLE', 'THREAD_REACTION_TOGGLE', 'THREAD_REACTION_TOGGLE', 'THREAD_MESSAGE_DELETE']);
    expect((await s.alice('GET', url)).json).toHaveLength(2);
  });

  test('thread typing goes to the other members with the sender’s name; unknown threads and outsiders are dropped', async () => {
    const s = await withMember();
    const t = await demoThread(s);
    const seen = recordEvents();
    relayThreadTyping(s.ctx.state, '1', t.id);
    relayThreadTyping(s.ctx.state, '1', 'nope');
    relayThreadTyping(s.ctx.state, '999', t.id);
    expect(seen).toHaveLength(1);
    expect(seen[0]).toMatchObject({ to: 'users', event: { type: 'THREAD_TYPING', thread_id: t.id, user_id: '1', username: 'alice' } });
    expect((seen[0] as any).userIds).not.toContain('1');
    expect((seen[0] as any).userIds).toContain('2');
  });

  test('channel overrides count: a member denied SEND_IN_THREADS here is refused; one who may not see the channel gets 404', async () => {
    const s = await withMember();
    const t = await demoThread(s);
    const deny = (bits: number) => s.ctx.state.community.overrides.set('7', new Map([[s.daveId, { target_id: s.daveId, target_type: 'member', allow: 0, deny: bits }]]));
    deny(2 ** THREAD_PERM.SEND_IN_THREADS);
    expect(await s.dave('POST', `${CH}/threads/${t.id}/messages`, { content: 'x' })).toEqual({ status: 403, json: { error: 'Permission refusée' } });
    expect((await s.dave('GET', `${CH}/threads`)).status).toBe(200);
    deny(2 ** 18);
    expect((await s.dave('GET', `${CH}/threads`)).status).toBe(404);
    expect((await s.dave('GET', '/channels/7/tasks')).status).toBe(404);
  });
});
