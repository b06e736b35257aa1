import { describe, expect, test } from 'vitest';
import { recordEvents, signedInTrio } from '../helpers.js';

const CH = '/servers/1/channels/7';
const signedIn = signedInTrio;

describe('polls', () => {
  test('creating a poll posts a message carrying it; options are trimmed and blanks dropped', async () => {
    const { alice, bob } = await signedIn();
    const seen = recordEvents();
    const r = await alice('POST', `${CH}/polls`, { question: 'Thé ou café ?', options: [' Thé ', '', 'Café'], multiple_choice: true });
    expect(r.status).toBe(201);
    expect(r.json).toMatchObject({ question: 'Thé ou café ?', multiple_choice: true, total_votes: 0, creator_id: '1' });
    expect(r.json.options.map((o: any) => o.text)).toEqual(['Thé', 'Café']);
    const create = seen.find((d) => d.event.type === 'MESSAGE_CREATE')!;
    expect((create.event as any).message.poll_id).toBe(r.json.id);
    expect((await bob('GET', `${CH}/polls/${r.json.id}`)).json.question).toBe('Thé ou café ?');
  });

  test.each([
    [{ question: ' ', options: ['a', 'b'] }, 'Question requise'],
    [{ question: 'q', options: ['a', '  '] }, 'Au moins 2 options requises'],
    [{ question: 'q'.repeat(301), options: ['a', 'b'] }, 'Question trop longue (300 caractères maximum)'],
    [{ question: 'q', options: Array.from({ length: 11 }, (_, i) => `o${i}`) }, '10 options au plus'],
    [{ question: 'q', options: ['a', 'b'.repeat(101)] }, 'Option trop longue (100 caractères maximum)'],
    [{ question: 'q', options: 'a,b' }, 'Options invalides'],
  ])('refuses %j', async (body, error) => {
    const { alice } = await signedIn();
    expect(await alice('POST', `${CH}/polls`, body)).toEqual({ status: 400, json: { error } });
  });

  test('the demo poll is open, single choice, without votes, among the latest messages of général', async () => {
    const { alice, ctx } = await signedIn();
    const msgs = ctx.state.chat.byChannel.get('7')!;
    const last = msgs.slice(-5).find((m) => m.poll_id)!;
    expect(last.author_id).toBe('1');
    const poll = (await alice('GET', `${CH}/polls/${last.poll_id}`)).json;
    expect(poll).toMatchObject({ question: 'Quel jour pour la réunion ?', multiple_choice: false, ends_at: null, total_votes: 0 });
    expect(poll.options.map((o: any) => o.text)).toEqual(['Lundi', 'Mardi', 'Jeudi']);
  });

  test('votes: options of that poll only, one vote per user, ended polls refused; close by the creator only; events', async () => {
    const { alice, bob } = await signedIn();
    const poll = (await alice('POST', `${CH}/polls`, { question: 'q', options: ['a', 'b', 'c'] })).json;
    const other = (await alice('POST', `${CH}/polls`, { question: 'r', options: ['x', 'y'] })).json;
    const url = `${CH}/polls/${poll.id}`;
    const [a, b] = poll.options.map((o: any) => o.id);
    expect(await bob('POST', `${url}/vote`, { option_ids: [other.options[0].id] })).toEqual({ status: 400, json: { error: 'Option inconnue' } });
    expect(await bob('POST', `${url}/vote`, { option_ids: [a, b] })).toEqual({ status: 400, json: { error: 'Une seule option possible' } });
    expect((await bob('POST', `${url}/vote`, { option_ids: [] })).status).toBe(400);
    const seen = recordEvents();
    const voted = await bob('POST', `${url}/vote`, { option_ids: [b] });
    expect(voted.json.total_votes).toBe(1);
    expect(voted.json.options[1]).toMatchObject({ votes: 1, voted: true });
    expect(await bob('POST', `${url}/vote`, { option_ids: [a] })).toEqual({ status: 409, json: { error: 'Tu as déjà voté' } });
    expect((await bob('POST', `${url}/close`)).status).toBe(403);
    expect((await alice('POST', `${url}/close`)).json.ends_at).toBeTruthy();
    expect(await alice('POST', `${url}/vote`, { option_ids: [a] })).toEqual({ status: 400, json: { error: 'Ce sondage est terminé' } });
    expect(seen.map((d) => [d.event.type, (d.event as any).poll_id])).toEqual([
      ['POLL_VOTE', poll.id],
      ['POLL_CLOSED', poll.id],
    ]);
  });

  test('a multiple-choice poll takes several options in its one vote', async () => {
    const { alice, bob } = await signedIn();
    const poll = (await alice('POST', `${CH}/polls`, { question: 'q', options: ['a', 'b'], multiple_choice: true })).json;
    const ids = poll.options.map((o: any) => o.id);
    expect((await bob('POST', `${CH}/polls/${poll.id}/vote`, { option_ids: ids })).json.total_votes).toBe(2);
    expect((await bob('POST', `${CH}/polls/${poll.id}/vote`, { option_ids: [ids[0]] })).status).toBe(409);
  });
});
