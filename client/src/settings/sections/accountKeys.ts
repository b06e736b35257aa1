/** Query keys of the account sections, in one place so an invalidation can never miss one. */
export const accountKeys = {
  me: () => ['me'] as const,
  sessions: () => ['sessions'] as const,
  loginHistory: () => ['login-history'] as const,
  myStats: () => ['my-stats'] as const,
  connectedAccounts: () => ['connected-accounts'] as const,
  keybindings: () => ['keybindings'] as const,
};
