import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ConnectionLostBanner } from './ConnectionLostBanner';
import { useGatewayStore } from './gateway';
import { OfflineBanner } from './OfflineBanner';

const setConnected = (connected: boolean) => act(() => useGatewayStore.setState({ connected }));
const setNetwork = (online: boolean) =>
  act(() => {
    vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(online);
    window.dispatchEvent(new Event(online ? 'online' : 'offline'));
  });

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  useGatewayStore.setState({ connected: false });
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('offline banner', () => {
  test('appears once the gateway has been down for 3 s, and the hold restarts after a recovery', () => {
    setConnected(true);
    render(<OfflineBanner />);
    setConnected(false);
    act(() => vi.advanceTimersByTime(2999));
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
    setConnected(true);
    setConnected(false);
    act(() => vi.advanceTimersByTime(2999));
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    const banner = screen.getByRole('status');
    expect(banner).toHaveTextContent('Reconnexion à Quillnest...');
    expect(banner).toHaveClass('qn-offline-reconnecting');
    expect(banner).toHaveAttribute('aria-live', 'polite');
    setConnected(true);
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
  });

  test('with no network it says so in red, even while the socket still looks open', () => {
    setConnected(true);
    render(<OfflineBanner />);
    setNetwork(false);
    act(() => vi.advanceTimersByTime(3000));
    const banner = screen.getByRole('status');
    expect(banner).toHaveTextContent('Hors ligne — vérifiez votre connexion');
    expect(banner).toHaveClass('qn-offline-offline');
  });
});

describe('connection-lost banner', () => {
  test('shows at once when a connection that had opened is lost', () => {
    render(<ConnectionLostBanner />);
    setConnected(true);
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    setConnected(false);
    expect(screen.getByRole('alert')).toHaveTextContent('Connexion perdue — reconnexion en cours…');
  });
});
