import { describe, expect, test } from 'vitest';
import { signedInTrio, service } from '../helpers.js';

describe('control API', () => {
  test('the control API exists only with the flag', async () => {
    const { app } = await service({ control: false });
    expect((await app.inject({ method: 'POST', url: '/__test/reset', payload: {} })).statusCode).toBe(404);
  });

  // What a page of another site can send without asking first: no body, a form, plain text.
  test.each([
    ['no body', {}],
    ['a form', { payload: 'a=1', headers: { 'content-type': 'application/x-www-form-urlencoded' } }],
    ['plain text', { payload: '{}', headers: { 'content-type': 'text/plain' } }],
    ['a multipart form', { payload: '--x--\r\n', headers: { 'content-type': 'multipart/form-data; boundary=x' } }],
  ])('a POST with %s is refused and changes nothing', async (_what, init) => {
    const s = await signedInTrio();
    const created = (await s.alice('POST', '/servers', { name: 'Atelier' })).json;
    const res = await s.app.inject({ method: 'POST', url: '/__test/reset', ...init });
    expect(res.statusCode).toBe(415);
    expect(res.json()).toEqual({ error: 'Le corps doit être du JSON (Content-Type: application/json)' });
    expect((await s.alice('GET', `/servers/${created.id}`)).status).toBe(200);
  });

  test.each([
    ['a rebound name', 'attacker.example', 403],
    ['a rebound name with a port', 'attacker.example:8787', 403],
    ['a name that merely starts like localhost', 'localhost.attacker.example', 403],
    ['localhost', 'localhost:8787', 200],
    ['127.0.0.1', '127.0.0.1:8787', 200],
    ['another loopback address', '127.3.2.1', 200],
    ['::1', '[::1]:8787', 200],
  ])('under %s (%s) the control API answers %s', async (_what, host, status) => {
    const s = await signedInTrio();
    const created = (await s.alice('POST', '/servers', { name: 'Atelier' })).json;
    const res = await s.app.inject({ method: 'POST', url: '/__test/reset', payload: {}, headers: { host } });
    expect(res.statusCode).toBe(status);
    if (status === 403) expect(res.json()).toEqual({ error: 'Hôte non autorisé' });
    // a refused reset changes nothing
    expect(s.ctx.state.community.servers.has(created.id)).toBe(status === 403);
    expect((await s.app.inject({ method: 'GET', url: '/__test/requests', headers: { host } })).statusCode).toBe(status);
  });

  test('JSON calls work, and reading needs no body', async () => {
    const s = await signedInTrio();
    expect((await s.app.inject({ method: 'POST', url: '/__test/reset', payload: {} })).statusCode).toBe(200);
    expect((await s.app.inject({ method: 'DELETE', url: '/__test/faults', payload: {} })).statusCode).toBe(200);
    expect((await s.app.inject({ method: 'GET', url: '/__test/gateway' })).statusCode).toBe(200);
  });
});

describe('script-injection seed', () => {
  test('each text reaches the admin views of its batch server through the ordinary routes', async () => {
    const s = await signedInTrio();
    // a lone surrogate, as the corpus has, must not break the feed address
    const texts = ['<img src=x onerror=alert(1)>', '"><svg onload=alert(2)>', 'javascript:alert(3)', 'x\uD800y'];
    const seed = (await s.call('POST', '/__test/seed/xss', { body: { payloads: texts, batch: 2 } })).json as {
      batches: { server_id: string; channel_id: string }[];
    };
    const seen = (await Promise.all(
      seed.batches.map(async ({ server_id: sid, channel_id: cid }) => {
        const read = async (path: string) => (await s.alice('GET', path)).json as Record<string, unknown>[];
        return [
          ...(await read(`/servers/${sid}/events?filter=upcoming`)).map((e) => [e.name, e.description]),
          ...(await read(`/servers/${sid}/tickets`)).map((t) => [t.title]),
          ...(await read(`/servers/${sid}/ticket-categories`)).map((c) => [c.name]),
          ...(await read(`/servers/${sid}/channels/${cid}/feeds`)).map((f) => [f.name]),
          ...(await read(`/servers/${sid}/reports`)).map((r) => [r.reason, r.comment, r.message_content, r.reporter_username]),
          ...(await read(`/servers/${sid}/audit`)).map((a) => [a.username, a.target_name, (a.details as { name: string }).name]),
        ];
      }),
    )).flat(2);
    for (const t of texts) expect(seen.filter((v) => v === t).length, t).toBe(12);
  });

  test('each text is a partner of alice with a published key, a group of hers with its message, and a message of its batch’s group', async () => {
    const s = await signedInTrio();
    const texts = ['<img src=x onerror=alert(1)>', '"><svg onload=alert(2)>', 'javascript:alert(3)'];
    const seed = (await s.call('POST', '/__test/seed/xss', { body: { payloads: texts, batch: 2 } })).json as {
      users: string[];
      dms: string[];
      groups: string[];
      batches: { group_id: string; rows: { index: number; group_message: string }[] }[];
    };
    const list = (await s.alice('GET', '/dms')).json as Record<string, unknown>[];
    const entry = (id: string) => list.find((e) => e.id === id)!;
    texts.forEach((t, i) => {
      expect(entry(seed.dms[i]!)).toMatchObject({ is_group: false, username: t, other_user_id: seed.users[i], last_message_content: t });
      expect(entry(seed.groups[i]!)).toMatchObject({ is_group: true, name: t, member_count: 3, last_message_content: t, last_message_author: t });
    });
    for (const id of seed.users) {
      expect(JSON.parse(((await s.alice('GET', `/users/${id}/pubkey`)).json as { pub_key: string }).pub_key)).toMatchObject({ kty: 'EC', crv: 'P-256' });
    }
    expect(seed.batches.map((b) => entry(b.group_id).name)).toEqual([texts[0], texts[2]]);
    for (const b of seed.batches) {
      const shown = (await s.alice('GET', `/dms/groups/${b.group_id}/messages`)).json as { id: string; content: string; sender_username: string }[];
      expect(b.rows.map((r) => shown.find((m) => m.id === r.group_message))).toEqual(
        b.rows.map((r) => expect.objectContaining({ content: texts[r.index], sender_username: texts[r.index] })),
      );
    }
  });
});
