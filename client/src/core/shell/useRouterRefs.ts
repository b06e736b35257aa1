import { useRef } from 'react';
import { useLocation, useNavigate } from 'react-router';

/**
 * Navigation and the current path for long-lived handlers (gateway events, notifications) that are
 * installed once and must always see the latest router state.
 */
export function useRouterRefs() {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const latest = useRef({ navigate, pathname });
  latest.current = { navigate, pathname };
  const stable = useRef({
    navigate: (path: string) => void latest.current.navigate(path),
    path: () => latest.current.pathname,
  });
  return stable.current;
}
