import { describe, expect, test } from 'vitest';
import { recordEvents, signedInTrio } from '../helpers.js';

async function withDemoDm() {
  const s = await signedInTrio();
  const dm = (await s.alice('GET', '/dms')).json[0].id as string;
  return { ...s, dm };
}

/** Events delivered to users, as [type, recipients]. */
const sentTo = (seen: ReturnType<typeof recordEvents>) =>
  seen.flatMap((d) => (d.to === 'users' && d.event.type.startsWith('DM_') ? [[d.event.type, [...d.userIds].sort()]] : []));

describe('demo conversation', () => {
  test('alice and bob talk over two days, with a reply, a reaction and a pin', async () => {
    const { alice, bob, dm } = await withDemoDm();
    const [entry] = (await alice('GET', '/dms')).json;
    expect(entry).toMatchObject({ id: dm, is_group: false, is_archived: false, is_muted: false, other_user_id: '2', username: 'bob', last_message_content: expect.any(String) });
    expect((await bob('GET', '/dms')).json.map((e: any) => e.username ?? e.name)).toEqual(['alice', 'Projet Quillnest']);
    const history = (await alice('GET', `/dms/${dm}/messages?limit=100`)).json;
    expect(history.length).toBeGreaterThanOrEqual(25);
    expect(history.length).toBeLessThanOrEqual(35);
    const times = history.map((m: any) => Date.parse(m.created_at));
    expect(times).toEqual([...times].sort((a, b) => a - b));
    expect(times.at(-1) - times[0]).toBeGreaterThan(20 * 3_600_000);
    expect(times.at(-1)).toBeLessThan(Date.now());
    expect(history.find((m: any) => m.reply_to_id)).toMatchObject({ reply_to: { content: expect.any(String), sender_username: expect.any(String) } });
    expect(history.some((m: any) => m.reactions.length > 0)).toBe(true);
    const pins = (await alice('GET', `/dms/${dm}/pins`)).json;
    expect(pins).toEqual([{ id: expect.any(String), message_id: expect.any(String), message: { sender_name: 'bob', content: expect.any(String), created_at: expect.any(String) } }]);
    // the demo history starts out read
    expect((await alice('GET', '/unread')).json).toEqual([]);
  });
});

describe('participants only', () => {
  test('a stranger gets the same 404 as for a missing conversation on every route', async () => {
    const { dave, alice, dm } = await withDemoDm();
    const mid = (await alice('GET', `/dms/${dm}/messages`)).json[0].id;
    for (const [method, path, body] of [
      ['GET', `/dms/${dm}/messages`],
      ['POST', `/dms/${dm}/messages`, { content: 'intrus' }],
      ['PATCH', `/dms/${dm}/messages/${mid}`, { content: 'x' }],
      ['DELETE', `/dms/${dm}/messages/${mid}`],
      ['PUT', `/dms/${dm}/messages/${mid}/reactions/%F0%9F%91%8D`],
      ['GET', `/dms/${dm}/pins`],
      ['POST', `/dms/${dm}/pins/${mid}`],
      ['POST', `/dms/${dm}/read`],
      ['PATCH', `/dms/${dm}/settings`, { muted: true }],
    ] as const) {
      const r = await dave(method, path, body);
      expect([method, path, r.status, r.json]).toEqual([method, path, 404, { error: 'Conversation introuvable' }]);
    }
    expect((await dave('GET', '/dms')).json).toEqual([]);
    expect((await alice('GET', `/dms/${dm}/messages`)).json.map((m: any) => m.content)).not.toContain('intrus');
  });

  test('opening returns the existing conversation from either side, and a new one for a new pair', async () => {
    const { alice, bob, dave, daveId, dm } = await withDemoDm();
    expect((await bob('POST', '/dms/1')).json).toMatchObject({ dm_id: dm });
    expect((await alice('POST', '/dms/2')).json).toMatchObject({ dm_id: dm });
    const fresh = await alice('POST', `/dms/${daveId}`);
    expect(fresh.status).toBe(201);
    expect(fresh.json.dm_id).not.toBe(dm);
    expect((await dave('POST', '/dms/1')).json.dm_id).toBe(fresh.json.dm_id);
    expect((await alice('POST', '/dms/1')).status).toBe(400);
    expect((await alice('POST', '/dms/424242')).status).toBe(404);
  });
});

describe('messages', () => {
  test('pages: latest, before (404 on an unknown id) and around (empty when unknown)', async () => {
    const { alice, dm } = await withDemoDm();
    const all = (await alice('GET', `/dms/${dm}/messages?limit=100`)).json.map((m: any) => m.id);
    expect((await alice('GET', `/dms/${dm}/messages?limit=5`)).json.map((m: any) => m.id)).toEqual(all.slice(-5));
    expect((await alice('GET', `/dms/${dm}/messages?before=${all[10]}&limit=50`)).json.map((m: any) => m.id)).toEqual(all.slice(0, 10));
    expect((await alice('GET', `/dms/${dm}/messages?before=999999`)).status).toBe(404);
    expect((await alice('GET', `/dms/${dm}/messages?around=${all[15]}&limit=4`)).json.map((m: any) => m.id)).toEqual(all.slice(13, 17));
    expect((await alice('GET', `/dms/${dm}/messages?around=999999`)).json).toEqual([]);
    expect((await alice('GET', `/dms/${dm}/messages?limit=0`)).status).toBe(400);
  });

  test('sending: reply, announced files, voice text alone; bad input refused and nothing added', async () => {
    const { alice, bob, dm } = await withDemoDm();
    const before = (await alice('GET', `/dms/${dm}/messages?limit=100`)).json;
    const target = before[0];
    const seen = recordEvents();
    const sent = await alice('POST', `/dms/${dm}/messages`, { content: 'réponse', reply_to: target.id, has_attachments: false });
    expect(sent).toMatchObject({
      status: 201,
      json: { dm_id: dm, sender_id: '1', sender_username: 'alice', content: 'réponse', reply_to_id: target.id, reply_to: { content: target.content, sender_username: target.sender_username } },
    });
    const withFiles = await bob('POST', `/dms/${dm}/messages`, { content: '', reply_to: null, has_attachments: true });
    expect(withFiles.status).toBe(201);
    expect((await alice('POST', `/dms/${dm}/messages`, { content: '/uploads/x/voix.webm' })).status).toBe(201);
    const pending = seen.map((d) => d.to === 'users' && d.event.type === 'DM_MESSAGE' && d.event.pending_attachments);
    expect(pending).toEqual([false, true, false]);
    expect(sentTo(seen)).toEqual(Array(3).fill(['DM_MESSAGE', ['1', '2']]));

    for (const body of [{ content: '' }, { content: '   ' }, { content: 42 }, { content: 'x'.repeat(4001) }, { content: 'ok', reply_to: '999999' }]) {
      expect((await alice('POST', `/dms/${dm}/messages`, body)).status).toBe(400);
    }
    expect((await alice('GET', `/dms/${dm}/messages?limit=100`)).json).toHaveLength(before.length + 3);
  });

  test('edit and delete by the sender only; reactions toggle; every change reaches both', async () => {
    const { alice, bob, dm } = await withDemoDm();
    const mine = (await alice('POST', `/dms/${dm}/messages`, { content: 'brouillon' })).json.id;
    const seen = recordEvents();
    expect((await bob('PATCH', `/dms/${dm}/messages/${mine}`, { content: 'pirate' })).status).toBe(403);
    expect((await bob('DELETE', `/dms/${dm}/messages/${mine}`)).status).toBe(403);
    expect((await alice('PATCH', `/dms/${dm}/messages/${mine}`, { content: 'propre' })).status).toBe(200);
    expect((await bob('PUT', `/dms/${dm}/messages/${mine}/reactions/%F0%9F%91%8D`)).json).toEqual({ added: true });
    expect((await alice('GET', `/dms/${dm}/messages`)).json.at(-1)).toMatchObject({ content: 'propre', edited_at: expect.any(String), reactions: [{ emoji: '👍', count: 1, me: false }] });
    expect((await bob('PUT', `/dms/${dm}/messages/${mine}/reactions/%F0%9F%91%8D`)).json).toEqual({ added: false });
    expect((await alice('DELETE', `/dms/${dm}/messages/${mine}`)).status).toBe(204);
    expect(sentTo(seen)).toEqual([
      ['DM_MESSAGE_UPDATE', ['1', '2']],
      ['DM_REACTION_TOGGLE', ['1', '2']],
      ['DM_REACTION_TOGGLE', ['1', '2']],
      ['DM_MESSAGE_DELETE', ['1', '2']],
    ]);
    const toggles = seen.filter((d) => d.event.type === 'DM_REACTION_TOGGLE').map((d) => [d.event.user_id, d.event.added]);
    expect(toggles).toEqual([
      ['2', true],
      ['2', false],
    ]);
    expect((await alice('GET', `/dms/${dm}/messages?around=${mine}`)).json).toEqual([]);
  });

  test('attachments: multipart files for the sender, fetched only by the two participants', async () => {
    const { app, alice, bob, tokens, dm } = await withDemoDm();
    const id = (await alice('POST', `/dms/${dm}/messages`, { content: '', has_attachments: true })).json.id;
    const boundary = 'qnbound';
    const payload =
      `--${boundary}\r\nContent-Disposition: form-data; name="files"; filename="note.txt"\r\nContent-Type: text/plain\r\n\r\nbonjour\r\n` +
      `--${boundary}\r\nContent-Disposition: form-data; name="ttl_hours"\r\n\r\n24\r\n--${boundary}--\r\n`;
    const upload = (token: string) =>
      app.inject({ method: 'POST', url: `/api/dms/${dm}/messages/${id}/attachments`, payload, headers: { authorization: `Bearer ${token}`, 'content-type': `multipart/form-data; boundary=${boundary}` } });
    expect((await upload(tokens.bob)).statusCode).toBe(403);
    const seen = recordEvents();
    const res = await upload(tokens.alice);
    expect(res.statusCode).toBe(201);
    const [file] = res.json().attachments;
    expect(file).toMatchObject({ filename: 'note.txt', size: 7, expires_at: expect.any(String) });
    expect(sentTo(seen)).toEqual([['DM_ATTACHMENT_ADDED', ['1', '2']]]);
    expect((await bob('GET', `/dms/${dm}/messages`)).json.at(-1).attachments).toEqual([file]);
    const fetchAs = (token: string) => app.inject({ method: 'GET', url: file.url, headers: { authorization: `Bearer ${token}` } });
    expect((await fetchAs(tokens.bob)).body).toBe('bonjour');
    expect((await fetchAs(tokens.dave)).statusCode).toBe(404);
  });
});

describe('pins, settings, reads', () => {
  test('pins list newest first and go with their message', async () => {
    const { alice, bob, dm } = await withDemoDm();
    const id = (await alice('POST', `/dms/${dm}/messages`, { content: 'à garder' })).json.id;
    expect((await bob('POST', `/dms/${dm}/pins/${id}`)).status).toBe(200);
    expect((await alice('POST', `/dms/${dm}/pins/${id}`)).status).toBe(200);
    const pins = (await alice('GET', `/dms/${dm}/pins`)).json;
    expect(pins).toHaveLength(2);
    expect(pins[0]).toMatchObject({ message_id: id, message: { sender_name: 'alice', content: 'à garder' } });
    expect((await alice('POST', `/dms/${dm}/pins/999999`)).status).toBe(404);
    await alice('DELETE', `/dms/${dm}/messages/${id}`);
    expect((await bob('GET', `/dms/${dm}/pins`)).json).toHaveLength(1);
  });

  test('mute and archive are each user’s own; bad values change nothing', async () => {
    const { alice, bob, dm } = await withDemoDm();
    expect((await alice('PATCH', `/dms/${dm}/settings`, { muted: true })).json).toMatchObject({ is_muted: true, is_archived: false });
    expect((await alice('PATCH', `/dms/${dm}/settings`, { archived: true })).json).toMatchObject({ is_muted: true, is_archived: true });
    for (const body of [{}, { muted: 'yes' }, { archived: 1, muted: false }]) expect((await alice('PATCH', `/dms/${dm}/settings`, body)).status).toBe(400);
    expect((await alice('GET', '/dms')).json[0]).toMatchObject({ is_muted: true, is_archived: true });
    expect((await bob('GET', '/dms')).json[0]).toMatchObject({ is_muted: false, is_archived: false });
  });

  test('unread counts come with the conversation id and no server; reading clears them and tells the other', async () => {
    const { alice, bob, dm } = await withDemoDm();
    await bob('POST', `/dms/${dm}/messages`, { content: 'un' });
    await bob('POST', `/dms/${dm}/messages`, { content: 'deux' });
    expect((await alice('GET', '/unread')).json).toEqual([{ channel_id: dm, server_id: null, count: 2 }]);
    expect((await bob('GET', '/unread')).json).toEqual([]);
    expect((await alice('GET', '/dms')).json[0]).toMatchObject({ unread_count: 2, last_message_content: 'deux', last_message_author: 'bob' });
    const seen = recordEvents();
    await alice('POST', `/dms/${dm}/read`);
    expect(seen.map((d) => (d.to === 'users' ? [d.event, d.userIds] : null))).toEqual([
      [{ type: 'DM_READ', dm_id: dm, user_id: '1', username: 'alice', avatar: null }, ['2']],
    ]);
    expect((await alice('GET', '/unread')).json).toEqual([]);
    await bob('POST', `/dms/${dm}/messages`, { content: 'trois' });
    await alice('POST', '/unread/mark-all', {});
    expect((await alice('GET', '/unread')).json).toEqual([]);
  });
});
