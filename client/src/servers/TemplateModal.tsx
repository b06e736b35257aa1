import { useState } from 'react';
import { useNavigate } from 'react-router';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { Dialog } from '../shared/Dialog';
import { serverKeys } from './queryKeys';
import { errorText } from '../core/session/client';
import { createChannel, createServer } from './serverApi';
import { QUICK_TEMPLATES, type QuickTemplate } from './serverTemplates';

const chip = (c: QuickTemplate['channels'][number]) => (c.type === 'voice' ? '🔊' : c.type === 'announcement' ? '📢' : '#') + c.name;

export function TemplateModal({ onClose }: { onClose: () => void }) {
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const [chosen, setChosen] = useState<QuickTemplate | null>(null);
  const [name, setName] = useState('');
  const create = useMutation({
    mutationFn: async (t: QuickTemplate) => {
      const server = await createServer(name.trim());
      for (const c of t.channels) await createChannel(server.id, c).catch(() => undefined);
      return server;
    },
    onSuccess: async (server) => {
      await queryClient.invalidateQueries({ queryKey: serverKeys.servers() });
      toast.success('Serveur créé depuis le template !');
      navigate(`/servers/${server.id}`);
      onClose();
    },
    onError: (err) => toast.error(errorText(err, 'Erreur lors de la création')),
  });

  return (
    <Dialog title="Choisir un template" onClose={onClose}>
      <h2>Choisir un template</h2>
      {!chosen ? (
        <>
          <p>Sélectionnez un template pour créer votre serveur avec des canaux préconfigurés.</p>
          <div className="qn-dialog-grid">
            {QUICK_TEMPLATES.map((t) => (
              <button
                key={t.id}
                type="button"
                className="qn-dialog-choice"
                onClick={() => {
                  setChosen(t);
                  setName(t.name);
                }}
              >
                <strong>
                  {t.icon} {t.name}
                </strong>
                <small>{t.description}</small>
                <span className="qn-chips">
                  {t.channels.map((c) => (
                    <span key={c.name} className="qn-chip">
                      {chip(c)}
                    </span>
                  ))}
                </span>
              </button>
            ))}
          </div>
        </>
      ) : (
        <>
          <h3>
            Template : {chosen.icon} {chosen.name}
          </h3>
          <p>{chosen.channels.length} canaux seront créés automatiquement.</p>
          <label>
            Nom du serveur
            <input type="text" autoFocus maxLength={100} value={name} onChange={(e) => setName(e.target.value)} />
          </label>
          <div className="qn-dialog-buttons">
            <button type="button" onClick={onClose}>
              Annuler
            </button>
            <button type="button" className="qn-primary" disabled={!name.trim() || create.isPending} onClick={() => create.mutate(chosen)}>
              {create.isPending ? 'Création...' : 'Créer le serveur'}
            </button>
          </div>
        </>
      )}
    </Dialog>
  );
}
