import { createRoot } from 'react-dom/client';
import { Root } from './app/Root';
import { isDesktopHost } from './core/session/env';
import { registerFeatures } from './app/registerFeatures';
import { startFaviconAnimation } from './core/notifications/favicon';
import { createQueryClient } from './core/shell/queryClient';
import './index.css';

if ('serviceWorker' in navigator) {
  window.addEventListener('load', () => {
    // Custom schemes (the desktop host) cannot register one; that is expected.
    navigator.serviceWorker.register('/sw.js').catch(() => {});
  });
}

registerFeatures();
// The host window shows no page icon (its tray icon has its own animation): there it would only cost wake-ups.
if (!isDesktopHost()) startFaviconAnimation();
createRoot(document.getElementById('root')!).render(<Root queryClient={createQueryClient()} />);
