import { useEffect, useState } from 'react';
import { useGatewayStore } from './gateway';
import './OfflineBanner.css';

export const OFFLINE_BANNER_DELAY_MS = 3_000;

export function OfflineBanner() {
  const connected = useGatewayStore((s) => s.connected);
  const [online, setOnline] = useState(() => navigator.onLine);
  const [shown, setShown] = useState(false);

  useEffect(() => {
    const up = () => setOnline(true);
    const down = () => setOnline(false);
    window.addEventListener('online', up);
    window.addEventListener('offline', down);
    return () => {
      window.removeEventListener('online', up);
      window.removeEventListener('offline', down);
    };
  }, []);

  const trouble = !connected || !online;
  useEffect(() => {
    if (!trouble) {
      setShown(false);
      return;
    }
    const t = setTimeout(() => setShown(true), OFFLINE_BANNER_DELAY_MS);
    return () => clearTimeout(t);
  }, [trouble]);

  if (!shown || !trouble) return null;
  return (
    <div className={`qn-offline-banner ${online ? 'qn-offline-reconnecting' : 'qn-offline-offline'}`} role="status" aria-live="polite">
      {online ? 'Reconnexion à Quillnest...' : 'Hors ligne — vérifiez votre connexion'}
    </div>
  );
}
