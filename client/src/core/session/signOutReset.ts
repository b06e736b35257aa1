/**
 * Client-wide stores (gateway, messages, presence, unread…) register how they empty themselves,
 * so signing out clears them without the auth store importing every feature.
 */
const resets = new Set<() => void>();

export function onSignOut(reset: () => void): () => void {
  resets.add(reset);
  return () => resets.delete(reset);
}

export function runSignOutResets(): void {
  for (const reset of resets) {
    try {
      reset();
    } catch (err) {
      console.error('[auth] reset on sign-out failed', err);
    }
  }
}
