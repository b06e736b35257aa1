import { useState } from 'react';
import { useNavigate } from 'react-router';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { ArrowLeft } from 'lucide-react';
import { Dialog } from '../shared/Dialog';
import { serverKeys } from './queryKeys';
import { errorText } from '../core/session/client';
import { fetchTemplates } from './serverApi';
import { createServerFromTemplate } from './serverCreation';
import { BUILT_IN_TEMPLATES } from './serverTemplates';
import type { ServerTemplate } from './types';

type Step = 'choice' | 'template-grid' | 'name';

const channelCount = (t: ServerTemplate) => t.template_data.channels.length;

function TemplateGrid({ onPick }: { onPick: (t: ServerTemplate) => void }) {
  const { data } = useQuery({ queryKey: serverKeys.templates(), queryFn: fetchTemplates });
  const card = (t: ServerTemplate, description: string) => (
    <button key={t.id} type="button" className="qn-dialog-choice" onClick={() => onPick(t)}>
      <strong>{t.name}</strong>
      <small>{description}</small>
      <small>{channelCount(t)} canaux</small>
    </button>
  );
  const mine = data?.mine ?? [];
  return (
    <>
      <h3>Templates publics</h3>
      <div className="qn-dialog-grid">
        {[...BUILT_IN_TEMPLATES, ...(data?.public ?? [])].map((t) => card(t, t.description || `Utilisé ${t.usage_count ?? 0} fois`))}
      </div>
      {mine.length > 0 && (
        <>
          <h3>Mes templates</h3>
          <div className="qn-dialog-grid">
            {mine.map((t) => card(t, t.description || `Créé le ${t.created_at ? new Date(t.created_at).toLocaleDateString('fr-FR') : ''}`))}
          </div>
        </>
      )}
    </>
  );
}

export function CreateServerModal({ onClose }: { onClose: () => void }) {
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const [step, setStep] = useState<Step>('choice');
  const [template, setTemplate] = useState<ServerTemplate | null>(null);
  const [name, setName] = useState('');
  const create = useMutation({
    mutationFn: () => createServerFromTemplate(name.trim(), template),
    onSuccess: async (server) => {
      await queryClient.invalidateQueries({ queryKey: serverKeys.servers() });
      navigate(`/servers/${server.id}`);
      onClose();
      toast.success('Serveur créé !');
    },
    onError: (err) => toast.error(errorText(err, 'Erreur')),
  });
  const submit = () => {
    if (name.trim() && !create.isPending) create.mutate();
  };

  if (step === 'choice')
    return (
      <Dialog title="Créer un serveur" onClose={onClose} escape={false}>
        <h2>Créer un serveur</h2>
        <p>Commence depuis zéro ou utilise un template.</p>
        <button
          type="button"
          className="qn-dialog-choice"
          onClick={() => {
            setTemplate(null);
            setStep('name');
          }}
        >
          <strong>Créer depuis zéro</strong>
          <small>Serveur vide avec un canal général</small>
        </button>
        <button type="button" className="qn-dialog-choice" onClick={() => setStep('template-grid')}>
          <strong>Depuis un template</strong>
          <small>Gaming, Communauté, Étude, Team et plus...</small>
        </button>
        <div className="qn-dialog-buttons">
          <button type="button" onClick={onClose}>
            Annuler
          </button>
        </div>
      </Dialog>
    );

  if (step === 'template-grid')
    return (
      <Dialog title="Choisir un template" onClose={onClose} escape={false}>
        <button type="button" className="qn-dialog-back" aria-label="Retour" onClick={() => setStep('choice')}>
          <ArrowLeft size={18} aria-hidden="true" />
        </button>
        <h2>Choisir un template</h2>
        <TemplateGrid
          onPick={(t) => {
            setTemplate(t);
            setStep('name');
          }}
        />
      </Dialog>
    );

  const title = template ? `Template : ${template.name}` : 'Créer depuis zéro';
  return (
    <Dialog title={title} onClose={onClose} escape={false}>
      <button type="button" className="qn-dialog-back" aria-label="Retour" onClick={() => setStep(template ? 'template-grid' : 'choice')}>
        <ArrowLeft size={18} aria-hidden="true" />
      </button>
      <h2>{title}</h2>
      {template && <p>{channelCount(template)} canaux seront créés</p>}
      <label>
        Nom du serveur
        <input
          type="text"
          autoFocus
          placeholder="Mon serveur"
          maxLength={100}
          value={name}
          onChange={(e) => setName(e.target.value)}
          onKeyDown={(e) => e.key === 'Enter' && submit()}
        />
      </label>
      <div className="qn-dialog-buttons">
        <button type="button" onClick={onClose}>
          Annuler
        </button>
        <button type="button" className="qn-primary" disabled={!name.trim() || create.isPending} onClick={submit}>
          {create.isPending ? 'Création...' : 'Créer'}
        </button>
      </div>
    </Dialog>
  );
}
