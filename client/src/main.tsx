import { createRoot } from 'react-dom/client';
import { Root } from './app/Root';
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
startFaviconAnimation();
createRoot(document.getElementById('root')!).render(<Root queryClient={createQueryClient()} />);
