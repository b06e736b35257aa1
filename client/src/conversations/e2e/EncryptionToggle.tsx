import { Lock, LockOpen } from 'lucide-react';

/** The header's lock: turns the encrypted view on (with its checks) or off. */
export function EncryptionToggle({ on, onActivate, onDeactivate }: { on: boolean; onActivate: () => void; onDeactivate: () => void }) {
  return (
    <button
      type="button"
      className={`qn-dm-icon${on ? ' qn-e2e-toggle-on' : ''}`}
      aria-label={on ? 'Désactiver le chiffrement de bout en bout' : 'Activer le chiffrement de bout en bout'}
      title={on ? 'Désactiver le chiffrement E2E' : 'Activer le chiffrement E2E (ECDH P-256 + AES-GCM)'}
      aria-pressed={on}
      onClick={on ? onDeactivate : onActivate}
    >
      {on ? <Lock size={18} aria-hidden="true" /> : <LockOpen size={18} aria-hidden="true" />}
    </button>
  );
}
