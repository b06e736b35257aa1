import { describe, expect, test } from 'vitest';
import { recordEvents, withMember } from '../helpers.js';

const T = '/channels/7/tasks';

describe('channel tasks', () => {
  test('a new task starts in todo with medium priority; due date and assignee are optional; events reach the members', async () => {
    const s = await withMember();
    const seen = recordEvents();
    const made = await s.dave('POST', T, { title: '  Écrire la doc ', description: '  ', status: 'done' });
    expect(made.status).toBe(201);
    expect(made.json).toMatchObject({ title: 'Écrire la doc', description: null, priority: 'medium', status: 'todo', due_date: null, assignee_username: null });
    const due = '2030-01-02T03:04:05.000Z';
    const other = await s.alice('POST', T, { title: 'b', priority: 'urgent', due_date: due, assignee_id: '2' });
    expect(other.json).toMatchObject({ priority: 'urgent', due_date: due, assignee_id: '2', assignee_username: 'bob' });
    expect((await s.bob('GET', T)).json.map((t: any) => t.title)).toEqual(['Écrire la doc', 'b']);
    expect(seen.map((d) => [d.event.type, (d.event as any).channel_id])).toEqual([
      ['TASK_CREATE', '7'],
      ['TASK_CREATE', '7'],
    ]);
  });

  test.each([
    [{ title: ' ' }, 'Titre requis'],
    [{ title: 'x'.repeat(201) }, 'Titre trop long (200 caractères maximum)'],
    [{ title: 'x', description: 'y'.repeat(1001) }, 'Description trop longue (1000 caractères maximum)'],
    [{ title: 'x', priority: 'critical' }, 'Priorité invalide'],
    [{ title: 'x', due_date: 'demain' }, 'Date invalide'],
  ])('creation refuses %j', async (body, error) => {
    const s = await withMember();
    expect(await s.bob('POST', T, body)).toEqual({ status: 400, json: { error } });
  });

  test('moving and deleting; a bad status is refused; outsiders and forum channels are refused', async () => {
    const s = await withMember();
    const t = (await s.alice('POST', T, { title: 'a' })).json;
    const seen = recordEvents();
    expect((await s.bob('PUT', `${T}/${t.id}`, { status: 'in_progress' })).json.status).toBe('in_progress');
    expect((await s.bob('PUT', `${T}/${t.id}`, { status: 'doing' })).status).toBe(400);
    expect((await s.bob('DELETE', `${T}/${t.id}`)).status).toBe(200);
    expect((await s.bob('PUT', `${T}/${t.id}`, { status: 'done' })).status).toBe(404);
    expect(seen.map((d) => d.event.type)).toEqual(['TASK_UPDATE', 'TASK_DELETE']);
    expect((await s.bob('GET', '/channels/9/tasks')).status).toBe(400);
    await s.dave('POST', '/servers/1/leave');
    expect((await s.dave('GET', T)).status).toBe(404);
  });
});
