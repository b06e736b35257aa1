import { expect, test } from 'vitest';
import { memberGroups } from './memberGroups';

test('member groups by live status, searching nickname before username', () => {
  const members = [
    { user_id: '1', username: 'alice' },
    { user_id: '2', username: 'bob', nickname: 'Bobby' },
    { user_id: '3', username: 'carol' },
  ];
  const status = (id: string) => ({ '1': 'online', '2': 'dnd', '3': 'invisible' })[id] ?? 'offline';
  const all = memberGroups(members, status, '');
  expect([all.online.map((m) => m.user_id), all.offline.map((m) => m.user_id)]).toEqual([['1', '2'], ['3']]);
  expect(memberGroups(members, status, ' BOBBY ').online.map((m) => m.user_id)).toEqual(['2']);
  expect(memberGroups(members, status, 'bob').online.map((m) => m.user_id)).toEqual(['2']);
  expect(memberGroups(members, status, 'zed').empty).toBe(true);
});
