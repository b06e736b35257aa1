import { useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { errorText } from '../../core/session/client';
import { createPoll } from './composerApi';

const EMPTY = ['', ''];

export function PollCreator({ serverId, channelId }: { serverId: string; channelId: string }) {
  const [question, setQuestion] = useState('');
  const [options, setOptions] = useState<string[]>(EMPTY);
  const [multiple, setMultiple] = useState(false);

  const create = useMutation({
    mutationFn: (payload: { question: string; options: string[]; multiple: boolean }) =>
      createPoll(serverId, channelId, payload.question, payload.options, payload.multiple),
    onSuccess: () => {
      toast.success('Sondage créé');
      setQuestion('');
      setOptions(EMPTY);
      setMultiple(false);
    },
    onError: (err) => toast.error(errorText(err, 'Erreur')),
  });

  const submit = () => {
    const q = question.trim();
    if (!q) return toast.error('Question requise');
    const opts = options.map((o) => o.trim()).filter(Boolean);
    if (opts.length < 2) return toast.error('Au moins 2 options requises');
    create.mutate({ question: q, options: opts, multiple });
  };

  return (
    <div className="qn-composer-popover" role="dialog" aria-label="Créer un sondage">
      <div className="qn-composer-popover-title">Créer un sondage</div>
      <input aria-label="Question du sondage" placeholder="Question du sondage..." maxLength={300} value={question} onChange={(e) => setQuestion(e.target.value)} />
      {options.map((o, i) => (
        <div key={i} className="qn-poll-option">
          <input
            aria-label={`Option ${i + 1}`}
            placeholder={`Option ${i + 1}`}
            maxLength={100}
            value={o}
            onChange={(e) => setOptions((list) => list.map((x, j) => (j === i ? e.target.value : x)))}
          />
          {options.length > 2 && (
            <button type="button" aria-label={`Retirer l'option ${i + 1}`} onClick={() => setOptions((list) => list.filter((_, j) => j !== i))}>
              ✕
            </button>
          )}
        </div>
      ))}
      {options.length < 10 && (
        <button type="button" onClick={() => setOptions((list) => [...list, ''])}>
          + Ajouter une option
        </button>
      )}
      <label className="qn-poll-multiple">
        <input type="checkbox" checked={multiple} onChange={(e) => setMultiple(e.target.checked)} />
        Choix multiple autorisé
      </label>
      <button type="button" onClick={submit} disabled={create.isPending}>
        {create.isPending ? 'Création...' : 'Créer le sondage'}
      </button>
    </div>
  );
}
