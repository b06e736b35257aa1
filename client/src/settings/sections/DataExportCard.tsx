import { useState } from 'react';
import toast from 'react-hot-toast';
import client from '../../core/session/client';
import './account.css';

export const EXPORT_FILE_NAME = 'quillnest-mes-donnees.json';

async function downloadExport() {
  const { data } = await client.get<Blob>('/users/me/data-export', { responseType: 'blob' });
  const href = URL.createObjectURL(data instanceof Blob ? data : new Blob([JSON.stringify(data)], { type: 'application/json' }));
  const a = document.createElement('a');
  a.href = href;
  a.download = EXPORT_FILE_NAME;
  a.rel = 'noreferrer';
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(href), 30_000);
}

/** The copy of the user's data, offered with the privacy settings. */
export function DataExportCard() {
  const [busy, setBusy] = useState(false);
  const run = async () => {
    setBusy(true);
    try {
      await downloadExport();
    } catch {
      toast.error("Erreur lors de l'export");
    } finally {
      setBusy(false);
    }
  };
  return (
    <section className="qn-acc-card qn-acc" aria-labelledby="qn-acc-export">
      <h3 id="qn-acc-export">Exporter mes données</h3>
      <p className="qn-acc-muted">Télécharger une copie JSON de votre profil, messages, serveurs et amis (RGPD).</p>
      <div>
        <button type="button" className="qn-acc-primary" disabled={busy} onClick={() => void run()}>
          Télécharger
        </button>
      </div>
    </section>
  );
}
