import { describe, expect, test, vi } from 'vitest';
import { QueryClient } from '@tanstack/react-query';
import { sideKeys } from '../sideKeys';
import { MOVE_FAILED, moveTask } from './TaskBoard';
import type { Task } from './taskModel';

const task = (id: string, status: Task['status']): Task => ({ id, title: id, description: null, priority: 'medium', status, due_date: null, assignee_username: null, assignee_avatar: null });

function board() {
  const qc = new QueryClient();
  qc.setQueryData(sideKeys.tasks('7'), [task('a', 'todo'), task('b', 'done')]);
  const invalidate = vi.spyOn(qc, 'invalidateQueries');
  const cancel = vi.spyOn(qc, 'cancelQueries');
  return { qc, invalidate, cancel, statuses: () => qc.getQueryData<Task[]>(sideKeys.tasks('7'))!.map((t) => t.status) };
}

describe('moving a task', () => {
  test('the card moves before the answer, running fetches are cancelled and the board is refetched', async () => {
    const b = board();
    let seenDuring: string[] = [];
    const send = vi.fn(async () => {
      seenDuring = b.statuses();
    });
    await moveTask(b.qc, '7', task('a', 'todo'), 'in_progress', send, vi.fn());
    expect(b.cancel).toHaveBeenCalledBefore(send);
    expect(seenDuring).toEqual(['in_progress', 'done']);
    expect(send).toHaveBeenCalledWith('7', 'a', 'in_progress');
    expect(b.invalidate).toHaveBeenCalledWith({ queryKey: sideKeys.tasks('7') });
  });

  test('a refused move puts the board back and says so; the board is refetched anyway', async () => {
    const b = board();
    const fail = vi.fn();
    await moveTask(b.qc, '7', task('a', 'todo'), 'review', () => Promise.reject(new Error('500')), fail);
    expect(b.statuses()).toEqual(['todo', 'done']);
    expect(fail).toHaveBeenCalledWith(MOVE_FAILED);
    expect(MOVE_FAILED).toBe('Déplacement échoué — rollback');
    expect(b.invalidate).toHaveBeenCalled();
  });

  test('dropping on its own column sends nothing', async () => {
    const b = board();
    const send = vi.fn();
    await moveTask(b.qc, '7', task('b', 'done'), 'done', send, vi.fn());
    expect(send).not.toHaveBeenCalled();
    expect(b.invalidate).not.toHaveBeenCalled();
  });
});
