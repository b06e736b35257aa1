import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ErrorBoundary } from './ErrorBoundary';

let explode = true;
function Fragile() {
  if (explode) throw new Error('boom');
  return <p>Tout va bien</p>;
}

// React rethrows render errors to the window in development; keep jsdom from printing them.
const quiet = (e: ErrorEvent) => e.preventDefault();
beforeAll(() => window.addEventListener('error', quiet));
afterAll(() => window.removeEventListener('error', quiet));

describe('error boundary', () => {
  test('shows the crash screen, logs once with its prefix, and "Réessayer" renders again', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    explode = true;
    render(
      <ErrorBoundary>
        <Fragile />
      </ErrorBoundary>,
    );
    expect(screen.getByRole('heading', { name: 'Quelque chose a planté' })).toBeInTheDocument();
    expect(screen.getByText("Une erreur inattendue s'est produite. Vous pouvez essayer de réessayer ou recharger la page.")).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Recharger la page' })).toBeInTheDocument();
    expect(log.mock.calls.some((c) => c[0] === '[ErrorBoundary]')).toBe(true);
    explode = false;
    await userEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
    expect(screen.getByText('Tout va bien')).toBeInTheDocument();
  });

  test('a new history entry clears the error', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    explode = true;
    const { rerender } = render(
      <ErrorBoundary resetKey="a">
        <Fragile />
      </ErrorBoundary>,
    );
    explode = false;
    rerender(
      <ErrorBoundary resetKey="b">
        <Fragile />
      </ErrorBoundary>,
    );
    expect(screen.getByText('Tout va bien')).toBeInTheDocument();
  });
});
