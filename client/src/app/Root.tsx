import { StrictMode } from 'react';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { BrowserRouter, useLocation } from 'react-router';
import { Toaster } from 'react-hot-toast';
import { AppShell } from './AppShell';
import { ErrorBoundary } from '../core/shell/ErrorBoundary';

function RoutedBoundary() {
  // A new history entry resets the boundary, so leaving a crashed page recovers.
  const { key } = useLocation();
  return (
    <ErrorBoundary resetKey={key}>
      <AppShell />
    </ErrorBoundary>
  );
}

export function Root({ queryClient }: { queryClient: QueryClient }) {
  return (
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <BrowserRouter>
          <RoutedBoundary />
        </BrowserRouter>
      </QueryClientProvider>
      <Toaster
        position="bottom-right"
        toastOptions={{
          style: { background: '#232428', color: '#dcddde', border: '1px solid #40444b' },
          success: { duration: 2000 },
          error: { duration: 4000 },
        }}
      />
    </StrictMode>
  );
}
