export const messageKeys = {
  allMessages: () => ['messages'] as const,
  userMentions: () => ['user_mentions'] as const,
};
