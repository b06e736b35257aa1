export const callKeys = {
  callHistory: () => ['call_history'] as const,
};
