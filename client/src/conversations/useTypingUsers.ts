import { useCallback, useEffect, useRef, useState } from 'react';

const TYPING_EXPIRY_MS = 3_000;

/** Who is typing, each for a few seconds after their last notice; the timers end with the page. */
export function useTypingUsers() {
  const [typing, setTyping] = useState<Record<string, string>>({});
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const map = timers.current;
    return () => map.forEach((t) => clearTimeout(t));
  }, []);
  const add = useCallback((uid: string, name: string) => {
    setTyping((cur) => (cur[uid] === name ? cur : { ...cur, [uid]: name }));
    const old = timers.current.get(uid);
    if (old) clearTimeout(old);
    timers.current.set(
      uid,
      setTimeout(() => {
        timers.current.delete(uid);
        setTyping(({ [uid]: _gone, ...rest }) => rest);
      }, TYPING_EXPIRY_MS),
    );
  }, []);
  return { names: Object.values(typing), add };
}
