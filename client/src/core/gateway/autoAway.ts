import client from '../session/client';
import { useAuthStore } from '../session/authStore';

export const AWAY_AFTER_MS = 600_000;
const INPUTS = ['mousemove', 'keydown', 'mousedown', 'touchstart'] as const;

async function setStatus(status: 'idle' | 'online'): Promise<boolean> {
  try {
    await client.patch('/users/me', { status });
    const user = useAuthStore.getState().user;
    if (user) useAuthStore.setState({ user: { ...user, status } });
    return true;
  } catch {
    return false;
  }
}

/** Switches an online user to idle after ten quiet minutes, and back on the next input. */
export function startAutoAway(): () => void {
  let setByUs = false;
  let timer: ReturnType<typeof setTimeout>;
  const status = () => useAuthStore.getState().user?.status;
  const arm = () => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      if (status() !== 'online') return;
      setByUs = true;
      void setStatus('idle').then((ok) => {
        if (!ok) setByUs = false;
      });
    }, AWAY_AFTER_MS);
  };
  const onInput = () => {
    if (setByUs && status() === 'idle') {
      setByUs = false;
      void setStatus('online');
    }
    arm();
  };
  arm();
  for (const type of INPUTS) window.addEventListener(type, onInput, { passive: true });
  return () => {
    clearTimeout(timer);
    for (const type of INPUTS) window.removeEventListener(type, onInput);
  };
}
