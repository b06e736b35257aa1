import type { ReactNode } from 'react';
import { Navigate } from 'react-router';
import { Spinner } from '../../shared/Spinner';
import { useAuthStore } from './authStore';

export function RequireAuth({ children }: { children: ReactNode }) {
  const user = useAuthStore((s) => s.user);
  const loading = useAuthStore((s) => s.loading);
  if (loading) return <Spinner fullScreen />;
  if (!user) return <Navigate to="/login" replace />;
  return <>{children}</>;
}

/** Desktop host at "/": there is no landing page, only the way in. */
export function RootRedirect() {
  const user = useAuthStore((s) => s.user);
  const loading = useAuthStore((s) => s.loading);
  if (loading) return <Spinner fullScreen />;
  return <Navigate to={user ? '/friends' : '/login'} replace />;
}
