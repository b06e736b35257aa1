import { describe, expect, test } from 'vitest';
import { recordEvents, signedInTrio } from '../helpers.js';

/** alice and bob's demo conversation, with a fresh message of bob's in it. */
async function withDmMessage() {
  const s = await signedInTrio();
  const dm = (await s.alice('GET', '/dms')).json[0].id as string;
  const m = (await s.bob('POST', `/dms/${dm}/messages`, { content: 'Message privé de bob' })).json as { id: string };
  return { ...s, dm, mid: m.id };
}

describe('direct messages in the message actions', () => {
  test('a participant saves one; the saved list shows it with the conversation as its place', async () => {
    const { alice, dave, dm, mid } = await withDmMessage();
    expect((await alice('POST', '/saved', { message_id: mid })).status).toBe(201);
    expect((await dave('POST', '/saved', { message_id: mid })).status).toBe(404);
    const [saved] = (await alice('GET', '/saved')).json;
    expect(saved).toMatchObject({ message_id: mid, channel_id: dm, server_id: null, server_name: null, content: 'Message privé de bob', author_username: 'bob' });
  });

  test('a participant forwards one to a text channel: members see "from bob" live', async () => {
    const { alice, mid } = await withDmMessage();
    const seen = recordEvents();
    const r = await alice('POST', `/messages/${mid}/forward`, { channel_id: '7' });
    expect(r.status).toBe(201);
    expect(r.json).toMatchObject({ content: 'Message privé de bob', author_username: 'alice', forward_from_id: mid, forward_from_username: 'bob' });
    const ev = seen.find((d) => d.event.type === 'MESSAGE_CREATE');
    expect(ev?.event.message).toMatchObject({ forward_from_username: 'bob' });
  });

  test('edits of a direct message are kept and read by both participants only', async () => {
    const { alice, bob, dave, dm, mid } = await withDmMessage();
    expect((await bob('PATCH', `/dms/${dm}/messages/${mid}`, { content: 'deuxième version' })).status).toBe(200);
    expect((await bob('PATCH', `/dms/${dm}/messages/${mid}`, { content: 'troisième' })).status).toBe(200);
    const edits = (await alice('GET', `/messages/${mid}/edits`)).json;
    expect(edits.map((e: { content: string }) => e.content)).toEqual(['Message privé de bob', 'deuxième version']);
    expect((await dave('GET', `/messages/${mid}/edits`)).status).toBe(404);
  });

  test.each([
    ['alice reminds herself', 'alice', '/remind', { remind_at: 'SOON' }, 201],
    ['a stranger cannot remind', 'dave', '/remind', { remind_at: 'SOON' }, 404],
    ['a stranger cannot forward', 'dave', '/forward', { channel_id: '7' }, 404],
    ['alice translates', 'alice', '/translate', { target_lang: 'fr' }, 200],
    // reporting stays a server matter
    ['alice cannot report it', 'alice', '/report', { reason: 'spam' }, 404],
  ] as const)('%s', async (_n, who, action, body, status) => {
    const s = await withDmMessage();
    const payload = 'remind_at' in body ? { remind_at: new Date(Date.now() + 3_600_000).toISOString() } : body;
    expect((await s[who]('POST', `/messages/${s.mid}${action}`, payload)).status).toBe(status);
  });
});

describe('group messages in the message actions', () => {
  /** The demo group "Projet Quillnest" (alice, bob, carol), with a fresh message of bob's; dave is not in it. */
  async function withGroupMessage() {
    const s = await signedInTrio();
    const group = [...s.ctx.state.groups.byId.values()].find((g) => g.name === 'Projet Quillnest')!.id;
    const m = (await s.bob('POST', `/dms/groups/${group}/messages`, { content: 'Message du groupe' })).json as { id: string };
    return { ...s, group, mid: m.id };
  }

  test('a member saves one; the saved list shows it with the group as its place', async () => {
    const { alice, dave, group, mid } = await withGroupMessage();
    expect((await alice('POST', '/saved', { message_id: mid })).status).toBe(201);
    expect((await dave('POST', '/saved', { message_id: mid })).status).toBe(404);
    const [saved] = (await alice('GET', '/saved')).json;
    expect(saved).toMatchObject({ message_id: mid, channel_id: group, server_id: null, server_name: null, content: 'Message du groupe', author_username: 'bob' });
  });

  test.each([
    ['alice forwards it to a text channel', 'alice', '/forward', { channel_id: '7' }, 201],
    ['alice reminds herself', 'alice', '/remind', { remind_at: 'SOON' }, 201],
    ['a stranger cannot forward', 'dave', '/forward', { channel_id: '7' }, 404],
    ['a stranger cannot remind', 'dave', '/remind', { remind_at: 'SOON' }, 404],
    ['alice translates', 'alice', '/translate', { target_lang: 'fr' }, 200],
    ['alice cannot report it', 'alice', '/report', { reason: 'spam' }, 404],
  ] as const)('%s', async (_n, who, action, body, status) => {
    const s = await withGroupMessage();
    const payload = 'remind_at' in body ? { remind_at: new Date(Date.now() + 3_600_000).toISOString() } : body;
    const r = await s[who]('POST', `/messages/${s.mid}${action}`, payload);
    expect(r.status).toBe(status);
    if (action === '/forward' && status === 201) expect(r.json).toMatchObject({ content: 'Message du groupe', forward_from_id: s.mid, forward_from_username: 'bob' });
  });
});
