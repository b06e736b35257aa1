import { describe, expect, test, vi } from 'vitest';
import type { QueryClient } from '@tanstack/react-query';
import { groupPageHandlers } from './groupEvents';
import type { GroupMessage } from './groupModel';

const base: GroupMessage[] = [
  { id: 'm1', sender_id: '2', content: 'un', created_at: '2026-01-01T10:00:00Z', reactions: [], attachments: [] },
  { id: 'm2', sender_id: '1', content: 'deux', created_at: '2026-01-01T10:01:00Z', reactions: [], attachments: [] },
];

function setup() {
  let list = base;
  const invalidated: unknown[][] = [];
  const queryClient = { invalidateQueries: vi.fn(({ queryKey }) => invalidated.push([...queryKey])) } as unknown as QueryClient;
  const onGone = vi.fn();
  const onTyping = vi.fn();
  const handlers = groupPageHandlers({
    groupId: 'g1',
    meId: '1',
    queryClient,
    update: (change) => (list = change(list)),
    nameOf: (uid) => ({ '1': 'alice', '2': 'bob', '3': 'carol' })[uid] ?? null,
    onTyping,
    onGone,
    has: (id) => list.some((m) => m.id === id),
  });
  const fire = (m: Record<string, unknown>) => handlers[m.type as string]!(m as never);
  return { fire, list: () => list, invalidated, onGone, onTyping };
}

describe('the open group’s events', () => {
  test.each([
    ['GROUP_DM_MESSAGE', { message: { id: 'x', sender_id: '2', content: 'hors', created_at: '' } }],
    ['GROUP_DM_MESSAGE_DELETE', { message_id: 'm1' }],
    ['GROUP_DM_MESSAGE_EDIT', { message_id: 'm1', content: 'changé' }],
    ['GROUP_DM_REACTION_TOGGLE', { message_id: 'm1', emoji: '👍', user_id: '2', added: true }],
    ['GROUP_DM_MEMBER_REMOVE', { user_id: '1' }],
    ['GROUP_DM_ATTACHMENT_ADDED', { message_id: 'zz', attachments: [] }],
  ])('%s of another group changes nothing', (type, fields) => {
    const s = setup();
    s.fire({ type, group_id: 'g2', ...fields });
    expect(s.list()).toBe(base);
    expect(s.invalidated).toEqual([]);
    expect(s.onGone).not.toHaveBeenCalled();
  });

  test('a message is appended once; one announced with pending files waits for them', () => {
    const s = setup();
    const m = { id: 'm3', sender_id: '3', content: 'trois', created_at: '2026-01-01T10:02:00Z' };
    s.fire({ type: 'GROUP_DM_MESSAGE', group_id: 'g1', message: m, pending_attachments: false });
    s.fire({ type: 'GROUP_DM_MESSAGE', group_id: 'g1', message: m });
    s.fire({ type: 'GROUP_DM_MESSAGE', group_id: 'g1', message: { ...m, id: 'm4' }, pending_attachments: true });
    expect(s.list().map((x) => x.id)).toEqual(['m1', 'm2', 'm3']);
  });

  test('files for a loaded message are added; for one not loaded, the latest page is fetched again', () => {
    const s = setup();
    const file = { id: 'f1', url: '/uploads/f1/plan.txt', filename: 'plan.txt', content_type: 'text/plain' };
    s.fire({ type: 'GROUP_DM_ATTACHMENT_ADDED', group_id: 'g1', message_id: 'm2', attachments: [file] });
    expect(s.list()[1]!.attachments).toEqual([file]);
    s.fire({ type: 'GROUP_DM_ATTACHMENT_ADDED', group_id: 'g1', message_id: 'm9', attachments: [file] });
    expect(s.invalidated).toEqual([['group-dm-messages', 'g1']]);
  });

  test('an edit without a time still marks the message edited', () => {
    const s = setup();
    s.fire({ type: 'GROUP_DM_MESSAGE_EDIT', group_id: 'g1', message_id: 'm1', content: 'changé' });
    expect(s.list()[0]).toMatchObject({ content: 'changé', edited_at: expect.any(String) });
  });

  test('a reaction names the member in the chip, a deletion removes the message', () => {
    const s = setup();
    s.fire({ type: 'GROUP_DM_REACTION_TOGGLE', group_id: 'g1', message_id: 'm1', emoji: '🎉', user_id: '3', added: true });
    expect(s.list()[0]!.reactions).toEqual([{ emoji: '🎉', count: 1, me: false, users: ['carol'] }]);
    s.fire({ type: 'GROUP_DM_MESSAGE_DELETE', group_id: 'g1', message_id: 'm1' });
    expect(s.list().map((m) => m.id)).toEqual(['m2']);
  });

  test.each([
    ['GROUP_DM_MEMBER_LEAVE', '1', true, []],
    ['GROUP_DM_MEMBER_REMOVE', '1', true, []],
    ['GROUP_DM_MEMBER_LEAVE', '2', false, [['group-dm', 'g1']]],
    ['GROUP_DM_MEMBER_ADD', '4', false, [['group-dm', 'g1']]],
    ['GROUP_DM_RENAME', undefined, false, [['group-dm', 'g1']]],
    ['GROUP_DM_PIN_TOGGLE', undefined, false, [['group-dm-pins', 'g1']]],
  ])('%s for user %s: leaves the page %s, refetches %j', (type, userId, gone, keys) => {
    const s = setup();
    s.fire({ type, group_id: 'g1', user_id: userId });
    expect(s.onGone).toHaveBeenCalledTimes(gone ? 1 : 0);
    expect(s.invalidated).toEqual(keys);
  });

  test('typing: others in this group only, never my own', () => {
    const s = setup();
    s.fire({ type: 'TYPING', conversation_id: 'g1', user_id: '2', username: 'bob' });
    s.fire({ type: 'TYPING', conversation_id: 'g1', user_id: '1', username: 'alice' });
    s.fire({ type: 'TYPING', conversation_id: 'dm7', user_id: '3', username: 'carol' });
    expect(s.onTyping.mock.calls).toEqual([['2', 'bob']]);
  });
});
