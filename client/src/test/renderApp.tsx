import { QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { Toaster } from 'react-hot-toast';
import { AppShell } from '../app/AppShell';
import { registerFeatures } from '../app/registerFeatures';
import { ErrorBoundary } from '../core/shell/ErrorBoundary';
import { createQueryClient } from '../core/shell/queryClient';

export const currentPath = { value: '' };

function PathProbe() {
  const location = useLocation();
  currentPath.value = location.pathname + location.search;
  return null;
}

/** The whole client on a memory history, as the entry module mounts it. */
export function renderApp(path: string | { pathname: string; state?: unknown }) {
  registerFeatures();
  const queryClient = createQueryClient();
  const view = render(
    <QueryClientProvider client={queryClient}>
      <MemoryRouter initialEntries={[path]}>
        <PathProbe />
        <ErrorBoundary>
          <AppShell />
        </ErrorBoundary>
      </MemoryRouter>
      <Toaster />
    </QueryClientProvider>,
  );
  return { ...view, queryClient };
}
