import { useGatewayStore } from './gateway';
import './ConnectionLostBanner.css';

/** Set once the gateway has opened since the page loaded. */
let everConnected = useGatewayStore.getState().connected;
useGatewayStore.subscribe((s) => {
  if (s.connected) everConnected = true;
});

export function ConnectionLostBanner() {
  const connected = useGatewayStore((s) => s.connected);
  if (connected || !everConnected) return null;
  return (
    <div className="qn-connection-lost" role="alert">
      <span className="qn-connection-lost-dot" aria-hidden="true" />
      Connexion perdue — reconnexion en cours…
    </div>
  );
}
