import { describe, expect, test } from 'vitest';
import { recordEvents, signedInTrio } from '../helpers.js';

const ALICE = '1';
const BOB = '2';
const CAROL = '3';

async function withDemoGroup() {
  const s = await signedInTrio();
  const group = (await s.alice('GET', '/dms')).json.find((e: any) => e.is_group).id as string;
  return { ...s, group };
}

/** Adds users u1…un through the control API and returns their ids. */
async function extraUsers(s: Awaited<ReturnType<typeof signedInTrio>>, n: number): Promise<string[]> {
  const users = Array.from({ length: n }, (_, i) => ({ username: `u${i + 1}`, email: `u${i + 1}@quillnest.test`, password: 'quillnest-demo' }));
  const res = await s.call('POST', '/__test/seed/users', { body: { users } });
  return (res.json.users as { id: string }[]).map((u) => u.id);
}

/** Group events delivered to users, as [type, sorted recipients]. */
const sentTo = (seen: ReturnType<typeof recordEvents>) =>
  seen.flatMap((d) => (d.to === 'users' && /^GROUP_DM_|^TYPING$/.test(d.event.type) ? [[d.event.type, [...d.userIds].sort()]] : []));

describe('demo group', () => {
  test('"Projet Quillnest": alice, bob and carol, in the conversation list and with a read history', async () => {
    const { alice, bob, group } = await withDemoGroup();
    const list = (await alice('GET', '/dms')).json;
    // the direct conversation with bob is more recent and stays first
    expect(list[0]).toMatchObject({ is_group: false, username: 'bob' });
    expect(list.find((e: any) => e.is_group)).toMatchObject({
      id: group,
      name: 'Projet Quillnest',
      member_count: 3,
      is_muted: false,
      is_archived: false,
      // nobody's name in the row but the group's: the direct rows stay the only ones named after bob or alice
      last_message_author: 'carol',
      last_message_content: expect.any(String),
      unread_count: 0,
    });
    const info = (await bob('GET', `/dms/groups/${group}`)).json;
    expect(info).toMatchObject({ name: 'Projet Quillnest', owner_id: ALICE });
    expect(info.members.map((m: any) => [m.id, m.username, m.status])).toEqual([
      [ALICE, 'alice', 'offline'],
      [BOB, 'bob', 'offline'],
      [CAROL, 'carol', 'offline'],
    ]);
    const history = (await alice('GET', `/dms/groups/${group}/messages`)).json;
    expect(history.length).toBeGreaterThanOrEqual(4);
    const times = history.map((m: any) => Date.parse(m.created_at));
    expect(times).toEqual([...times].sort((a, b) => a - b));
    expect(history.find((m: any) => m.reactions.length)).toMatchObject({ reactions: [{ emoji: '🎉', count: 2, me: true, users: ['alice', 'carol'] }] });
    const reply = history.find((m: any) => m.reply_to);
    expect(reply).toMatchObject({ sender_username: 'bob', reply_to_username: 'alice', reply_to_content: expect.any(String), group_id: group });
    expect((await alice('GET', '/unread')).json).toEqual([]);
  });
});

describe('members only', () => {
  test('a non-member gets the same 404 as for a missing group on every route, and changes nothing', async () => {
    const { dave, alice, group } = await withDemoGroup();
    const mid = (await alice('GET', `/dms/groups/${group}/messages`)).json[0].id;
    const seen = recordEvents();
    for (const [method, path, body] of [
      ['GET', `/dms/groups/${group}`],
      ['GET', `/dms/groups/${group}/messages`],
      ['GET', `/dms/groups/${group}/messages/search?q=projet`],
      ['POST', `/dms/groups/${group}/messages`, { content: 'intrus' }],
      ['PATCH', `/dms/groups/${group}/messages/${mid}`, { content: 'x' }],
      ['DELETE', `/dms/groups/${group}/messages/${mid}`],
      ['PUT', `/dms/groups/${group}/messages/${mid}/reactions/%F0%9F%91%8D`],
      ['PUT', `/dms/groups/${group}/messages/${mid}/pin`],
      ['GET', `/dms/groups/${group}/pins`],
      ['POST', `/dms/groups/${group}/read`],
      ['PATCH', `/dms/groups/${group}/rename`, { name: 'Pris' }],
      ['POST', `/dms/groups/${group}/members`, { user_id: '4' }],
      ['POST', `/dms/groups/${group}/leave`],
      ['GET', '/dms/groups/999999/messages'],
    ] as const) {
      const r = await dave(method, path, body);
      expect([method, path, r.status, r.json]).toEqual([method, path, 404, { error: 'Groupe introuvable' }]);
    }
    expect(sentTo(seen)).toEqual([]);
    expect((await dave('GET', '/dms')).json).toEqual([]);
    expect((await alice('GET', `/dms/groups/${group}`)).json.name).toBe('Projet Quillnest');
  });
});

describe('creation and size', () => {
  test.each([
    ['one other user', (ids: string[]) => [ids[0]], 400],
    ['a user twice', (ids: string[]) => [ids[0], ids[0]], 400],
    ['myself among them', (ids: string[]) => [ALICE, ids[0], ids[1]], 400],
    ['an unknown user', (ids: string[]) => [ids[0], '999999'], 404],
    ['eleven others', (ids: string[]) => ids.slice(0, 11), 400],
    ['not a list', () => 'u1', 400],
  ])('refuses %s', async (_label, pick, status) => {
    const s = await signedInTrio();
    const ids = await extraUsers(s, 11);
    const seen = recordEvents();
    const r = await s.alice('POST', '/dms/group', { user_ids: pick(ids) });
    expect(r.status).toBe(status);
    expect(r.json.error).toEqual(expect.any(String));
    expect(sentTo(seen)).toEqual([]);
    expect((await s.alice('GET', '/dms')).json.filter((e: any) => e.is_group)).toHaveLength(1);
  });

  test('two to ten others: created for everyone, announced to every member, creator included', async () => {
    const s = await signedInTrio();
    const ids = await extraUsers(s, 10);
    const seen = recordEvents();
    const small = await s.alice('POST', '/dms/group', { user_ids: [BOB, s.daveId] });
    expect(small.status).toBe(201);
    expect(small.json).toEqual({ dm_id: expect.any(String), id: small.json.dm_id });
    const created = seen.find((d) => d.event.type === 'GROUP_DM_CREATE')!;
    expect(sentTo(seen)).toEqual([['GROUP_DM_CREATE', [ALICE, BOB, s.daveId].sort()]]);
    expect(created.event.group).toMatchObject({ id: small.json.dm_id, name: 'alice, bob, dave', member_count: 3 });
    expect((await s.dave('GET', '/dms')).json).toEqual([expect.objectContaining({ id: small.json.dm_id, is_group: true, member_count: 3 })]);

    const big = await s.alice('POST', '/dms/group', { user_ids: ids });
    expect(big.status).toBe(201);
    const info = (await s.alice('GET', `/dms/groups/${big.json.dm_id}`)).json;
    expect(info.members).toHaveLength(11);
    // the default name stays within the name limit
    expect([...info.name].length).toBeLessThanOrEqual(64);
  });

  test('a blocked pair among the members refuses the group', async () => {
    const s = await signedInTrio();
    await s.bob('POST', `/friends/block/${s.daveId}`);
    const r = await s.alice('POST', '/dms/group', { user_ids: [BOB, s.daveId] });
    expect(r.status).toBe(403);
    expect((await s.dave('GET', '/dms')).json).toEqual([]);
  });

  test('members are added up to eleven, the twelfth is refused in French; adding a member twice is refused', async () => {
    const { alice, bob, group, ...s } = await withDemoGroup();
    const ids = await extraUsers(s as any, 9);
    const seen = recordEvents();
    for (const id of ids.slice(0, 8)) expect((await bob('POST', `/dms/groups/${group}/members`, { user_id: id })).status).toBe(201);
    expect((await alice('GET', `/dms/groups/${group}`)).json.members).toHaveLength(11);
    const over = await alice('POST', `/dms/groups/${group}/members`, { user_id: ids[8] });
    expect(over).toEqual({ status: 400, json: { error: 'Un groupe compte au plus 11 membres' } });
    expect((await alice('POST', `/dms/groups/${group}/members`, { user_id: BOB })).status).toBe(400);
    // the last one added is told, with everyone already in
    expect(sentTo(seen).at(-1)).toEqual(['GROUP_DM_MEMBER_ADD', [ALICE, BOB, CAROL, ...ids.slice(0, 8)].sort()]);
  });

  test.each([
    ['  Équipe démo  ', 200, 'Équipe démo'],
    ['x'.repeat(64), 200, 'x'.repeat(64)],
    [` ${'é'.repeat(64)} `, 200, 'é'.repeat(64)],
    ['x'.repeat(65), 400, null],
    ['   ', 400, null],
    [42, 400, null],
  ])('rename to %j → %i', async (name, status, stored) => {
    const { alice, bob, group } = await withDemoGroup();
    const seen = recordEvents();
    const r = await bob('PATCH', `/dms/groups/${group}/rename`, { name });
    expect(r.status).toBe(status);
    const now = (await alice('GET', `/dms/groups/${group}`)).json.name;
    expect(now).toBe(stored ?? 'Projet Quillnest');
    expect(sentTo(seen)).toEqual(stored ? [['GROUP_DM_RENAME', [ALICE, BOB, CAROL]]] : []);
  });
});

describe('messages', () => {
  test('sending reaches every member; only the author edits or deletes; events carry the group id', async () => {
    const { alice, bob, group } = await withDemoGroup();
    const seen = recordEvents();
    const sent = await bob('POST', `/dms/groups/${group}/messages`, { content: 'Salut le groupe', reply_to: null, has_attachments: false });
    expect(sent.status).toBe(201);
    const mid = sent.json.id;
    expect(await alice('PATCH', `/dms/groups/${group}/messages/${mid}`, { content: 'pris' })).toMatchObject({ status: 403 });
    expect(await alice('DELETE', `/dms/groups/${group}/messages/${mid}`)).toMatchObject({ status: 403 });
    expect((await bob('PATCH', `/dms/groups/${group}/messages/${mid}`, { content: 'Salut à tous' })).status).toBe(200);
    expect((await alice('GET', `/dms/groups/${group}/messages`)).json.at(-1)).toMatchObject({ id: mid, content: 'Salut à tous', edited_at: expect.any(String) });
    expect((await bob('DELETE', `/dms/groups/${group}/messages/${mid}`)).status).toBe(204);
    const all = [ALICE, BOB, CAROL];
    expect(sentTo(seen)).toEqual([
      ['GROUP_DM_MESSAGE', all],
      ['GROUP_DM_MESSAGE_EDIT', all],
      ['GROUP_DM_MESSAGE_DELETE', all],
    ]);
    expect(seen.map((d) => d.event.group_id)).toEqual([group, group, group]);
    expect(seen[0]!.event).toMatchObject({ pending_attachments: false, message: { sender_username: 'bob', content: 'Salut le groupe', reactions: [], attachments: [] } });
  });

  test.each([
    [{ content: '   ' }, 400],
    [{ content: null, has_attachments: false }, 400],
    [{ content: 'x'.repeat(4001) }, 400],
    [{ content: 'x'.repeat(4000) }, 201],
    [{ content: 'ok', reply_to: '999999' }, 400],
    [{ content: null, has_attachments: true }, 201],
  ])('send %j → %i', async (body, status) => {
    const { bob, group } = await withDemoGroup();
    expect((await bob('POST', `/dms/groups/${group}/messages`, body)).status).toBe(status);
  });

  test('reactions toggle per member with their names; pins toggle for all and list the messages', async () => {
    const { alice, bob, group } = await withDemoGroup();
    const mid = (await alice('GET', `/dms/groups/${group}/messages`)).json[0].id;
    const react = (who: typeof alice) => who('PUT', `/dms/groups/${group}/messages/${mid}/reactions/${encodeURIComponent('👍')}`);
    const seen = recordEvents();
    expect((await react(bob)).json).toEqual({ added: true });
    expect((await react(alice)).json).toEqual({ added: true });
    expect((await alice('GET', `/dms/groups/${group}/messages`)).json[0].reactions).toEqual([{ emoji: '👍', count: 2, me: true, users: ['bob', 'alice'] }]);
    expect((await react(bob)).json).toEqual({ added: false });
    expect((await bob('GET', `/dms/groups/${group}/messages`)).json[0].reactions).toEqual([{ emoji: '👍', count: 1, me: false, users: ['alice'] }]);
    expect(seen.map((d) => [d.event.type, d.event.user_id, d.event.added])).toEqual([
      ['GROUP_DM_REACTION_TOGGLE', BOB, true],
      ['GROUP_DM_REACTION_TOGGLE', ALICE, true],
      ['GROUP_DM_REACTION_TOGGLE', BOB, false],
    ]);

    expect((await bob('PUT', `/dms/groups/${group}/messages/${mid}/pin`)).json).toEqual({ pinned: true });
    expect((await alice('GET', `/dms/groups/${group}/pins`)).json.map((m: any) => m.id)).toEqual([mid]);
    expect((await alice('PUT', `/dms/groups/${group}/messages/${mid}/pin`)).json).toEqual({ pinned: false });
    expect((await bob('GET', `/dms/groups/${group}/pins`)).json).toEqual([]);
    expect(sentTo(seen).slice(3)).toEqual([
      ['GROUP_DM_PIN_TOGGLE', [ALICE, BOB, CAROL]],
      ['GROUP_DM_PIN_TOGGLE', [ALICE, BOB, CAROL]],
    ]);
  });

  test('pages and search: before an unknown id is 404, around an unknown id is empty; search from 2 characters', async () => {
    const { alice, group } = await withDemoGroup();
    const history = (await alice('GET', `/dms/groups/${group}/messages`)).json;
    expect((await alice('GET', `/dms/groups/${group}/messages?before=999999`)).status).toBe(404);
    expect((await alice('GET', `/dms/groups/${group}/messages?around=999999`)).json).toEqual([]);
    expect((await alice('GET', `/dms/groups/${group}/messages?before=${history[2].id}&limit=50`)).json.map((m: any) => m.id)).toEqual([history[0].id, history[1].id]);
    expect((await alice('GET', `/dms/groups/${group}/messages/search?q=d`)).json).toEqual([]);
    const found = (await alice('GET', `/dms/groups/${group}/messages/search?q=DÉMO`)).json;
    expect(found).toEqual([expect.objectContaining({ author_username: 'bob', content: expect.stringContaining('démo') })]);
    expect(found[0]).not.toHaveProperty('sender_username');
  });

  test('a message announced with files: pending, then its files to every member; a file is for members only', async () => {
    const { app, alice, bob, tokens, group } = await withDemoGroup();
    const seen = recordEvents();
    const id = (await alice('POST', `/dms/groups/${group}/messages`, { content: null, has_attachments: true })).json.id;
    const boundary = 'qnbound';
    const payload = `--${boundary}\r\nContent-Disposition: form-data; name="files"; filename="plan.txt"\r\nContent-Type: text/plain\r\n\r\nétapes\r\n--${boundary}--\r\n`;
    const upload = (token: string) =>
      app.inject({ method: 'POST', url: `/api/dms/groups/${group}/messages/${id}/attachments`, payload, headers: { authorization: `Bearer ${token}`, 'content-type': `multipart/form-data; boundary=${boundary}` } });
    expect((await upload(tokens.bob)).statusCode).toBe(403);
    const res = await upload(tokens.alice);
    expect(res.statusCode).toBe(201);
    const [file] = res.json().attachments;
    expect(seen[0]!.event).toMatchObject({ type: 'GROUP_DM_MESSAGE', pending_attachments: true });
    expect(sentTo(seen)).toEqual([
      ['GROUP_DM_MESSAGE', [ALICE, BOB, CAROL]],
      ['GROUP_DM_ATTACHMENT_ADDED', [ALICE, BOB, CAROL]],
    ]);
    expect(seen[1]!.event).toMatchObject({ group_id: group, message_id: id, attachments: [file] });
    expect((await bob('GET', `/dms/groups/${group}/messages`)).json.at(-1)).toMatchObject({ content: null, attachments: [file] });
    const fetchAs = (token: string) => app.inject({ method: 'GET', url: file.url, headers: { authorization: `Bearer ${token}` } });
    expect((await fetchAs(tokens.bob)).body).toBe('étapes');
    expect((await fetchAs(tokens.dave)).statusCode).toBe(404);
  });
});

describe('reads, leaving and removal', () => {
  test('unread counts outside any server, cleared by the read call; the mute shares the settings route', async () => {
    const { alice, bob, group } = await withDemoGroup();
    await bob('POST', `/dms/groups/${group}/messages`, { content: 'un' });
    await bob('POST', `/dms/groups/${group}/messages`, { content: 'deux' });
    expect((await alice('GET', '/unread')).json).toEqual([{ channel_id: group, server_id: null, count: 2 }]);
    expect((await bob('GET', '/unread')).json).toEqual([]);
    expect((await alice('GET', '/dms')).json.find((e: any) => e.id === group)).toMatchObject({ unread_count: 2, last_message_content: 'deux', last_message_author: 'bob' });
    await alice('POST', `/dms/groups/${group}/read`);
    expect((await alice('GET', '/unread')).json).toEqual([]);
    expect((await alice('PATCH', `/dms/${group}/settings`, { muted: true })).json).toEqual({ id: group, is_muted: true, is_archived: false });
    expect((await alice('GET', '/dms')).json.find((e: any) => e.id === group).is_muted).toBe(true);
    expect((await bob('GET', '/dms')).json.find((e: any) => e.id === group).is_muted).toBe(false);
  });

  test('leaving tells every member, the leaver included; afterwards the leaver is a stranger and hears nothing', async () => {
    const { alice, bob, group } = await withDemoGroup();
    const seen = recordEvents();
    expect((await bob('POST', `/dms/groups/${group}/leave`)).status).toBe(200);
    expect((await bob('GET', `/dms/groups/${group}`)).status).toBe(404);
    expect((await bob('GET', '/dms')).json.some((e: any) => e.is_group)).toBe(false);
    expect((await alice('GET', `/dms/groups/${group}`)).json.members.map((m: any) => m.username)).toEqual(['alice', 'carol']);
    await alice('POST', `/dms/groups/${group}/messages`, { content: 'sans bob' });
    expect(sentTo(seen)).toEqual([
      ['GROUP_DM_MEMBER_LEAVE', [ALICE, BOB, CAROL]],
      ['GROUP_DM_MESSAGE', [ALICE, CAROL]],
    ]);
    expect(seen[0]!.event).toEqual({ type: 'GROUP_DM_MEMBER_LEAVE', group_id: group, user_id: BOB });
  });

  test('the owner leaving hands the group to the next member; the last one leaving ends it', async () => {
    const { alice, bob, group, ...s } = await withDemoGroup();
    await alice('POST', `/dms/groups/${group}/leave`);
    expect((await bob('GET', `/dms/groups/${group}`)).json.owner_id).toBe(BOB);
    await bob('POST', `/dms/groups/${group}/leave`);
    await s.call('POST', `/__test/groups/${group}/remove`, { body: { user_id: CAROL } });
    expect(s.ctx.state.groups.byId.has(group)).toBe(false);
    expect(s.ctx.state.groups.messages.has(group)).toBe(false);
  });

  test('the control route removes a member with GROUP_DM_MEMBER_REMOVE to all, the removed one included', async () => {
    const { alice, group, call } = await withDemoGroup();
    const seen = recordEvents();
    const r = await call('POST', `/__test/groups/${group}/remove`, { body: { user_id: CAROL } });
    expect(r.status).toBe(200);
    expect(sentTo(seen)).toEqual([['GROUP_DM_MEMBER_REMOVE', [ALICE, BOB, CAROL]]]);
    expect(seen[0]!.event).toEqual({ type: 'GROUP_DM_MEMBER_REMOVE', group_id: group, user_id: CAROL });
    expect((await alice('GET', `/dms/groups/${group}`)).json.member_count).toBe(2);
    expect((await call('POST', `/__test/groups/${group}/remove`, { body: { user_id: CAROL } })).status).toBe(404);
    expect((await call('POST', '/__test/groups/999999/remove', { body: { user_id: BOB } })).status).toBe(404);
  });

  test('typing in a group goes to the other members as TYPING, named from the account; a stranger’s goes nowhere', async () => {
    const { group, ctx, daveId } = await withDemoGroup();
    const seen = recordEvents();
    ctx.gateway!.onTyping(BOB, group);
    ctx.gateway!.onTyping(daveId, group);
    expect(sentTo(seen)).toEqual([['TYPING', [ALICE, CAROL]]]);
    expect(seen[0]!.event).toEqual({ type: 'TYPING', conversation_id: group, user_id: BOB, username: 'bob' });
  });
});

describe('friends to pick', () => {
  test('GET /friends?q= lists accepted friends matching the text, by user id', async () => {
    const { alice, bob } = await signedInTrio();
    expect((await alice('GET', '/friends?q=B')).json).toEqual([{ id: BOB, user_id: BOB, username: 'bob', discriminator: expect.any(String), avatar: null, status: 'offline' }]);
    // carol's request is pending: not a friend to pick yet
    expect((await alice('GET', '/friends?q=car')).json).toEqual([]);
    expect((await alice('GET', '/friends?q=')).json.map((f: any) => f.username)).toEqual(['bob']);
    expect((await bob('GET', '/friends?q=zz')).json).toEqual([]);
  });
});
