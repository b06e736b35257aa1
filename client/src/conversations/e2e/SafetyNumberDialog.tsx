import { useEffect, useState } from 'react';
import { Dialog } from '../../shared/Dialog';
import { useQrCode } from '../../shared/useQrCode';
import { digitGroups, safetyNumber } from './safetyNumber';

/** The number as a QR code, drawn here. */
function SafetyQr({ digits }: { digits: string }) {
  const src = useQrCode(digits, { width: 160, margin: 2, dark: '#000000', light: '#ffffff' });
  return src ? <img className="qn-safety-qr" src={src} alt="Code QR du numéro de sécurité" width={160} height={160} /> : null;
}

interface Props {
  partnerName: string;
  keys: { mine: string; theirs: string };
  verified: boolean;
  /** the partner's key shown is a new one, not accepted yet */
  pending: boolean;
  onVerify: (verified: boolean) => void;
  onClose: () => void;
}

export function SafetyNumberDialog({ partnerName, keys, verified, pending, onVerify, onClose }: Props) {
  /** undefined while computing, null when the keys give none */
  const [digits, setDigits] = useState<string | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    safetyNumber(keys.mine, keys.theirs).then(
      (n) => live && setDigits(n),
      () => live && setDigits(null),
    );
    return () => {
      live = false;
    };
  }, [keys.mine, keys.theirs]);
  const title = `Numéro de sécurité avec ${partnerName}`;

  return (
    <Dialog title={title} onClose={onClose}>
      <h2>{title}</h2>
      <p>
        {`Comparez ces chiffres avec ceux qu'affiche l'appareil de ${partnerName}, en personne ou par un autre moyen de confiance. ` +
          "S'ils sont identiques, personne ne s'est placé entre vous pour lire vos messages chiffrés."}
      </p>
      {pending && <p className="qn-safety-pending">{`Ce numéro est celui de la nouvelle clé de ${partnerName}. La marquer comme vérifiée l'accepte.`}</p>}
      {digits === undefined && <p>Calcul du numéro…</p>}
      {digits === null && <p role="alert">Numéro de sécurité indisponible.</p>}
      {digits && (
        <div className="qn-safety-number">
          <p className="qn-safety-digits">{digitGroups(digits).join(' ')}</p>
          <SafetyQr digits={digits} />
        </div>
      )}
      <p className="qn-safety-state">
        {verified ? `✅ Vous avez vérifié la clé de ${partnerName}.` : `Vous n'avez pas vérifié la clé de ${partnerName}.`}
      </p>
      <div className="qn-dialog-buttons">
        <button type="button" autoFocus onClick={onClose}>
          Fermer
        </button>
        {digits &&
          (verified ? (
            <button type="button" onClick={() => onVerify(false)}>
              Retirer la vérification
            </button>
          ) : (
            <button type="button" className="qn-primary" onClick={() => onVerify(true)}>
              Marquer comme vérifié
            </button>
          ))}
      </div>
    </Dialog>
  );
}
