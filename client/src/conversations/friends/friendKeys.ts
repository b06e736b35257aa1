export const friendKeys = {
  friends: () => ['friends'] as const,
  blocked: () => ['friends_blocked'] as const,
  suggestions: () => ['friend_suggestions'] as const,
  calls: () => ['call_history'] as const,
  invite: (code: string) => ['friend_invite', code] as const,
  profile: (userId: string) => ['profile', userId] as const,
};
