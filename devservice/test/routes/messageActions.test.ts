import { describe, expect, test } from 'vitest';
import { fakeTranslate } from '../../src/routes/messageActions.js';
import { signedInTrio, type Call, recordEvents } from '../helpers.js';

const MSGS = '/servers/1/channels/7/messages';

async function signedIn() {
  const s = await signedInTrio();
  const posted = async (who: Call, content: string) => (await who('POST', MSGS, { content })).json as { id: string };
  return { ...s, posted };
}

describe('save, translate, remind', () => {
  test('saving twice keeps one entry; the saved list gives flat items; outsiders and unknown ids get 404; removing takes it out', async () => {
    const { alice, dave, posted } = await signedIn();
    const m = await posted(alice, 'à garder');
    const body = { message_id: m.id, channel_id: '7', server_id: '1' };
    expect((await alice('POST', '/saved', body)).status).toBe(201);
    expect((await alice('POST', '/saved', body)).status).toBe(201);
    const saved = (await alice('GET', '/saved')).json;
    expect(saved).toHaveLength(1);
    expect(saved[0]).toMatchObject({
      message_id: m.id,
      channel_id: '7',
      server_id: '1',
      server_name: 'Quillnest Café',
      channel_name: 'général',
      author_username: 'alice',
      content: 'à garder',
      attachments: [],
    });
    expect(typeof saved[0].saved_at).toBe('string');
    expect(saved[0].message).toBeUndefined();
    expect((await dave('POST', '/saved', body)).status).toBe(404);
    expect((await alice('POST', '/saved', { message_id: '999999' })).status).toBe(404);
    expect((await alice('POST', '/saved', {})).status).toBe(400);
    expect((await dave('DELETE', `/saved/${m.id}`)).status).toBe(404);
    expect((await alice('DELETE', `/saved/${m.id}`)).status).toBe(200);
    expect((await alice('GET', '/saved')).json).toEqual([]);
    expect((await alice('DELETE', `/saved/${m.id}`)).status).toBe(404);
  });

  test('translation is deterministic, keeps unknown words and refuses a bad language or an empty message', async () => {
    const { alice, posted } = await signedIn();
    const m = await posted(alice, 'Hello everyone, the coffee is ready');
    const r = await alice('POST', `/messages/${m.id}/translate`, { target_lang: 'fr' });
    expect(r).toMatchObject({ status: 200, json: { translated: 'Bonjour tout le monde, le café est prêt' } });
    expect((await alice('POST', `/messages/${m.id}/translate`, { target_lang: '../etc' })).status).toBe(400);
    expect((await alice('POST', `/messages/${m.id}/translate`, {})).status).toBe(400);
    expect(fakeTranslate('Übung <b>hello</b>')).toBe('Übung <b>bonjour</b>');
  });

  test.each([
    ['a past time', () => new Date(Date.now() - 1000).toISOString(), 400],
    ['garbage', () => 'demain', 400],
    ['two years out', () => new Date(Date.now() + 2 * 366 * 86_400_000).toISOString(), 400],
    ['in an hour', () => new Date(Date.now() + 3_600_000).toISOString(), 201],
  ])('a reminder for %s answers %i', async (_name, at, status) => {
    const { alice, posted } = await signedIn();
    const m = await posted(alice, 'rappel');
    expect((await alice('POST', `/messages/${m.id}/remind`, { remind_at: at() })).status).toBe(status);
  });
});

describe('forward', () => {
  test('copies the message into a text channel with its origin, and every member hears of it', async () => {
    const { alice, bob, posted } = await signedIn();
    const seen = recordEvents();
    const m = await posted(bob, 'à partager');
    const r = await alice('POST', `/messages/${m.id}/forward`, { channel_id: '7' });
    expect(r.status).toBe(201);
    expect(r.json).toMatchObject({ content: 'à partager', author_id: '1', forward_from_id: m.id, forward_from_username: 'bob' });
    expect(seen.some((d) => d.event.type === 'MESSAGE_CREATE' && (d.event.message as { id: string }).id === r.json.id)).toBe(true);
  });

  test.each([
    ['a voice channel', '10', 400],
    ['an announcement channel', '8', 400],
    ['an unknown channel', '424242', 404],
  ])('refuses %s', async (_name, channel, status) => {
    const { alice, posted } = await signedIn();
    const m = await posted(alice, 'x');
    expect((await alice('POST', `/messages/${m.id}/forward`, { channel_id: channel })).status).toBe(status);
  });
});

describe('reports', () => {
  test('a report needs a known reason, a short comment, someone else’s message, and is taken once; errors carry `message`', async () => {
    const { alice, bob, posted } = await signedIn();
    const m = await posted(bob, 'pas sympa');
    const path = `/messages/${m.id}/report`;
    expect(await alice('POST', path, { reason: 'pirate' })).toMatchObject({ status: 400, json: { message: 'Raison invalide' } });
    expect((await alice('POST', path, { reason: 'spam', comment: 'x'.repeat(501) })).status).toBe(400);
    expect(await bob('POST', path, { reason: 'spam' })).toMatchObject({ status: 400, json: { message: 'Tu ne peux pas signaler ton propre message' } });
    expect((await alice('POST', path, { reason: 'harassment', comment: 'x'.repeat(500) })).status).toBe(201);
    expect((await alice('POST', path, { reason: 'spam' })).status).toBe(409);
  });
});

describe('edit history', () => {
  test('each real edit keeps the version it replaced; an edit to the same text adds nothing', async () => {
    const { alice, bob, dave, posted } = await signedIn();
    const m = await posted(alice, 'v1');
    expect((await alice('GET', `/messages/${m.id}/edits`)).json).toEqual([]);
    await alice('PATCH', `${MSGS}/${m.id}`, { content: 'v2' });
    await alice('PATCH', `${MSGS}/${m.id}`, { content: 'v2' });
    await alice('PATCH', `${MSGS}/${m.id}`, { content: '  v3\n  indentée' });
    const edits = (await bob('GET', `/messages/${m.id}/edits`)).json;
    expect(edits.map((e: { content: string }) => e.content)).toEqual(['v1', 'v2']);
    expect(Number.isFinite(Date.parse(edits[0].edited_at))).toBe(true);
    expect((await dave('GET', `/messages/${m.id}/edits`)).status).toBe(404);
  });
});
