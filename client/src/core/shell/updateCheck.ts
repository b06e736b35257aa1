import { APP_VERSION } from '../session/env';

export const UPDATE_INTERVAL_MS = 300_000;

/** True when the served version differs from the compiled-in one; failures read as "no update". */
export async function newerVersionServed(fetchImpl: typeof fetch = fetch): Promise<boolean> {
  try {
    const res = await fetchImpl(`/version.json?t=${Date.now()}`, { cache: 'no-store' });
    if (!res.ok) return false;
    const body = (await res.json()) as { version?: unknown };
    return typeof body.version === 'string' && body.version !== APP_VERSION;
  } catch {
    return false;
  }
}

/** Polls until one difference is found, then calls `onUpdate` once and stops. */
export function startUpdateCheck(onUpdate: () => void, fetchImpl: typeof fetch = fetch): () => void {
  let done = false;
  let running = false;
  const check = async () => {
    if (done || running) return;
    running = true;
    const newer = await newerVersionServed(fetchImpl);
    running = false;
    if (newer && !done) {
      done = true;
      stop();
      onUpdate();
    }
  };
  const onVisible = () => {
    if (document.visibilityState === 'visible') void check();
  };
  const timer = setInterval(() => void check(), UPDATE_INTERVAL_MS);
  document.addEventListener('visibilitychange', onVisible);
  function stop() {
    clearInterval(timer);
    document.removeEventListener('visibilitychange', onVisible);
  }
  return () => {
    done = true;
    stop();
  };
}
