// Query keys of threads, forum posts, polls and tasks, shared by the views and the live invalidations.
export const sideKeys = {
  threads: (channelId: string) => ['threads', channelId] as const,
  threadMessages: (threadId: string) => ['thread-messages', threadId] as const,
  forum: (channelId: string) => ['forum', channelId] as const,
  forumPost: (postId: string) => ['forum-post', postId] as const,
  forumTags: (channelId: string) => ['forum-tags', channelId] as const,
  poll: (pollId: string) => ['poll', pollId] as const,
  tasks: (channelId: string) => ['tasks', channelId] as const,
  saved: () => ['saved_messages'] as const,
};
