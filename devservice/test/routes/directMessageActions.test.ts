import { describe, expect, test } from 'vitest';
import { recordEvents, signedInTrio } from '../helpers.js';

/**
 * A fresh message of bob's in alice and bob's demo conversation, or in the demo group "Projet Quillnest"
 * (alice, bob, carol); dave is in neither. `place` is the conversation's id.
 */
async function withMessage(kind: 'direct' | 'group') {
  const s = await signedInTrio();
  const place =
    kind === 'direct' ? ((await s.alice('GET', '/dms')).json[0].id as string) : [...s.ctx.state.groups.byId.values()].find((g) => g.name === 'Projet Quillnest')!.id;
  const path = kind === 'direct' ? `/dms/${place}/messages` : `/dms/groups/${place}/messages`;
  const m = (await s.bob('POST', path, { content: 'Message privé de bob' })).json as { id: string };
  return { ...s, place, mid: m.id };
}

describe.each(['direct', 'group'] as const)('%s messages in the message actions', (kind) => {
  test('a member saves one; the saved list shows it with the conversation as its place', async () => {
    const { alice, dave, place, mid } = await withMessage(kind);
    expect((await alice('POST', '/saved', { message_id: mid })).status).toBe(201);
    expect((await dave('POST', '/saved', { message_id: mid })).status).toBe(404);
    const [saved] = (await alice('GET', '/saved')).json;
    expect(saved).toMatchObject({ message_id: mid, channel_id: place, server_id: null, server_name: null, content: 'Message privé de bob', author_username: 'bob' });
  });

  test.each([
    ['alice forwards it to a text channel', 'alice', '/forward', { channel_id: '7' }, 201],
    ['alice reminds herself', 'alice', '/remind', { remind_at: 'SOON' }, 201],
    ['a stranger cannot remind', 'dave', '/remind', { remind_at: 'SOON' }, 404],
    ['a stranger cannot forward', 'dave', '/forward', { channel_id: '7' }, 404],
    ['alice translates', 'alice', '/translate', { target_lang: 'fr' }, 200],
    // reporting stays a server matter
    ['alice cannot report it', 'alice', '/report', { reason: 'spam' }, 404],
  ] as const)('%s', async (_n, who, action, body, status) => {
    const s = await withMessage(kind);
    const payload = 'remind_at' in body ? { remind_at: new Date(Date.now() + 3_600_000).toISOString() } : body;
    const r = await s[who]('POST', `/messages/${s.mid}${action}`, payload);
    expect(r.status).toBe(status);
    if (action === '/forward' && status === 201) expect(r.json).toMatchObject({ content: 'Message privé de bob', forward_from_id: s.mid, forward_from_username: 'bob' });
  });
});

describe('direct messages in the message actions', () => {
  test('a participant forwards one to a text channel: members see "from bob" live', async () => {
    const { alice, mid } = await withMessage('direct');
    const seen = recordEvents();
    const r = await alice('POST', `/messages/${mid}/forward`, { channel_id: '7' });
    expect(r.status).toBe(201);
    expect(r.json).toMatchObject({ content: 'Message privé de bob', author_username: 'alice', forward_from_id: mid, forward_from_username: 'bob' });
    const ev = seen.find((d) => d.event.type === 'MESSAGE_CREATE');
    expect(ev?.event.message).toMatchObject({ forward_from_username: 'bob' });
  });

  test('edits of a direct message are kept and read by both participants only', async () => {
    const { alice, bob, dave, place: dm, mid } = await withMessage('direct');
    expect((await bob('PATCH', `/dms/${dm}/messages/${mid}`, { content: 'deuxième version' })).status).toBe(200);
    expect((await bob('PATCH', `/dms/${dm}/messages/${mid}`, { content: 'troisième' })).status).toBe(200);
    const edits = (await alice('GET', `/messages/${mid}/edits`)).json;
    expect(edits.map((e: { content: string }) => e.content)).toEqual(['Message privé de bob', 'deuxième version']);
    expect((await dave('GET', `/messages/${mid}/edits`)).status).toBe(404);
  });
});
