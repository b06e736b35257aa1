import { expect, test, vi } from 'vitest';
import { QueryClient } from '@tanstack/react-query';
import type { DispatchEnv } from '../core/gateway/dispatch';
import { serverHandlers } from './serverEvents';

function handlersWithSpy() {
  const queryClient = new QueryClient();
  const invalidate = vi.spyOn(queryClient, 'invalidateQueries').mockResolvedValue();
  const env = { meId: '1', queryClient, navigate: () => {}, path: () => '/', hasFocus: () => true, focusMode: false, toast: {} } as unknown as DispatchEnv;
  return { handlers: serverHandlers(env), keys: () => invalidate.mock.calls.map(([f]) => f?.queryKey) };
}

test.each([
  ['SERVER_EVENT_CREATE', [['server_events', '3'], ['calendar_events', '3']]],
  ['SERVER_EVENT_UPDATE', [['server_events', '3'], ['calendar_events', '3']]],
  ['SERVER_EVENT_DELETE', [['server_events', '3'], ['calendar_events', '3']]],
  ['EVENT_RSVP_UPDATE', [['server_events', '3'], ['calendar_events', '3']]],
  ['TICKET_CREATE', [['tickets', '3']]],
  ['TICKET_UPDATE', [['tickets', '3']]],
  ['TICKET_CATEGORY_CREATE', [['ticket-categories', '3']]],
])('%s refetches the server\'s lists', (type, expected) => {
  const { handlers, keys } = handlersWithSpy();
  handlers[type]!({ type, server_id: 3 });
  expect(keys()).toEqual(expected);
  // Without a server id there is nothing to refetch.
  const other = handlersWithSpy();
  other.handlers[type]!({ type });
  expect(other.keys()).toEqual([]);
});
