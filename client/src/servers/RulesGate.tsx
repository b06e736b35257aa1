import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { errorText } from '../core/session/client';
import { serverCalls } from './serverApi';
import { serverKeys } from './queryKeys';

export function RulesGate({ serverId, serverName, rules }: { serverId: string; serverName: string; rules: string | null | undefined }) {
  const qc = useQueryClient();
  const [checked, setChecked] = useState(false);
  const [pending, setPending] = useState(false);
  const accept = () => {
    setPending(true);
    serverCalls.verify(serverId).then(
      () => {
        toast.success('Accès accordé !');
        void qc.invalidateQueries({ queryKey: serverKeys.server(serverId) });
      },
      (err) => {
        setPending(false);
        toast.error(errorText(err, 'Erreur de vérification'));
      },
    );
  };
  return (
    <div className="qn-rules" role="dialog" aria-modal="true" aria-labelledby="qn-rules-title">
      <h2 id="qn-rules-title">Vérification requise</h2>
      <p className="qn-rules-server">{serverName}</p>
      <p>Ce serveur exige que tu acceptes ses règles avant d'accéder aux canaux.</p>
      <section aria-label="Règles du serveur">
        <h3>Règles du serveur</h3>
        <pre>{rules?.trim() ? rules : 'Aucune règle spécifiée.'}</pre>
      </section>
      <label>
        <input type="checkbox" checked={checked} onChange={(e) => setChecked(e.target.checked)} /> J'ai lu et j'accepte les règles du serveur
      </label>
      <button type="button" disabled={!checked || pending} onClick={accept}>
        {pending ? 'Vérification...' : 'Accéder au serveur'}
      </button>
    </div>
  );
}
