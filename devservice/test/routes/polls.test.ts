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
});
