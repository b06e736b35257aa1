import { useEffect, useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { friendCalls } from './friendsApi';

export function InviteLinkBlock() {
  const [copied, setCopied] = useState(false);
  const create = useMutation({ mutationFn: friendCalls.createInvite, onError: () => void toast.error('Erreur lors de la création du lien') });
  useEffect(() => {
    if (!copied) return;
    const t = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(t);
  }, [copied]);
  const copy = async () => {
    if (!create.data) return;
    try {
      await navigator.clipboard.writeText(create.data);
      setCopied(true);
    } catch {
      toast.error('Copie impossible');
    }
  };
  return (
    <section className="qn-friends-block">
      <h3>Ou invite via un lien (valable 7 jours)</h3>
      {create.data ? (
        <div className="qn-friends-inline">
          <input readOnly value={create.data} aria-label="Lien d'invitation" data-sensitive="true" onFocus={(e) => e.currentTarget.select()} />
          <button type="button" onClick={() => void copy()}>
            {copied ? 'Copié !' : 'Copier'}
          </button>
        </div>
      ) : (
        <button type="button" disabled={create.isPending} onClick={() => create.mutate()}>
          {create.isPending ? 'Génération…' : 'Générer un lien'}
        </button>
      )}
    </section>
  );
}
