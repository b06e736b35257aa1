import { describe, expect, test, vi } from 'vitest';
import { QueryClient } from '@tanstack/react-query';
import { sideHandlers } from './sideEvents';

describe('live invalidations of threads, forum posts, polls and tasks', () => {
  test.each([
    ['THREAD_CREATE', { channel_id: '7' }, [['threads', '7']]],
    ['THREAD_UPDATE', { channel_id: '7', thread_id: 't' }, [['threads', '7']]],
    ['THREAD_MESSAGE', { channel_id: '7', thread_id: 't', parent_id: 'm' }, [['thread-messages', 't']]],
    ['THREAD_REACTION_TOGGLE', { thread_id: 't' }, [['thread-messages', 't']]],
    ['FORUM_POST_CREATE', { channel_id: '9', post_id: 'p' }, [['forum', '9']]],
    ['FORUM_POST_UPDATE', { channel_id: '9', post_id: 'p' }, [['forum', '9'], ['forum-post', 'p']]],
    ['FORUM_POST_DELETE', { channel_id: '9', post_id: 'p' }, [['forum', '9']]],
    ['FORUM_REPLY_CREATE', { channel_id: '9', post_id: 'p' }, [['forum', '9'], ['forum-post', 'p']]],
    ['FORUM_REPLY_EDIT', { channel_id: '9', post_id: 'p' }, [['forum-post', 'p']]],
    ['POLL_VOTE', { poll_id: 'q' }, [['poll', 'q']]],
    ['POLL_CLOSED', { poll_id: 'q' }, [['poll', 'q']]],
    ['TASK_UPDATE', { channel_id: '7' }, [['tasks', '7']]],
    ['POLL_VOTE', {}, []],
    ['TASK_DELETE', { channel_id: 42 }, [['tasks', '42']]],
    ['TASK_CREATE', { channel_id: { id: '7' } }, []],
  ])('%s %j', (type, fields, keys) => {
    const queryClient = new QueryClient();
    const spy = vi.spyOn(queryClient, 'invalidateQueries').mockResolvedValue();
    sideHandlers({ queryClient })[type]!({ type, ...fields });
    expect(spy.mock.calls.map(([f]) => (f as { queryKey: unknown }).queryKey)).toEqual(keys);
  });
});
