import type { DispatchEnv } from '../core/gateway/dispatch';
import type { GatewayHandler } from '../core/gateway/gateway';
import { textField } from '../core/gateway/fields';
import { sideKeys } from './sideKeys';

/**
 * Threads, forum posts, polls and tasks live in the query cache: their events mark the queries stale, and
 * only the queries on screen refetch. Typing and closing a deleted open post are the views' own.
 */
export function sideHandlers(env: Pick<DispatchEnv, 'queryClient'>): Record<string, GatewayHandler> {
  const qc = env.queryClient;
  const stale = (key: readonly unknown[]) => void qc.invalidateQueries({ queryKey: key });
  const by = (field: string, key: (id: string) => readonly unknown[]): GatewayHandler => (m) => {
    const id = textField(m[field]);
    if (id) stale(key(id));
  };
  const all =
    (...fs: GatewayHandler[]): GatewayHandler =>
    (m) => fs.forEach((f) => f(m));
  const threads = by('channel_id', sideKeys.threads);
  const threadMessages = by('thread_id', sideKeys.threadMessages);
  const forum = by('channel_id', sideKeys.forum);
  const post = by('post_id', sideKeys.forumPost);
  const poll = by('poll_id', sideKeys.poll);
  const tasks = by('channel_id', sideKeys.tasks);
  return {
    THREAD_CREATE: threads,
    THREAD_UPDATE: threads,
    THREAD_MESSAGE: threadMessages,
    THREAD_MESSAGE_EDIT: threadMessages,
    THREAD_MESSAGE_DELETE: threadMessages,
    THREAD_REACTION_TOGGLE: threadMessages,
    FORUM_POST_CREATE: forum,
    FORUM_POST_UPDATE: all(forum, post),
    FORUM_POST_DELETE: forum,
    FORUM_REPLY_CREATE: all(forum, post),
    FORUM_REPLY_EDIT: post,
    FORUM_REPLY_DELETE: post,
    FORUM_REPLY_REACTION: post,
    POLL_VOTE: poll,
    POLL_CLOSED: poll,
    TASK_CREATE: tasks,
    TASK_UPDATE: tasks,
    TASK_DELETE: tasks,
  };
}
