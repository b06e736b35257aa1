import { useState } from 'react';
import toast from 'react-hot-toast';
import { Dialog } from '../../shared/Dialog';
import { dialogCalls } from './dialogApi';
import './dialogs.css';

const REASONS = [
  ['spam', '🚫 Spam'],
  ['harassment', '😡 Harcèlement'],
  ['nsfw', '🔞 Contenu NSFW'],
  ['other', '⚠️ Autre'],
] as const;

const answerMessage = (err: unknown) => {
  const m = (err as { response?: { data?: { message?: unknown } } })?.response?.data?.message;
  return typeof m === 'string' && m ? m : 'Erreur lors du signalement';
};

export function ReportDialog({ messageId, onClose }: { messageId: string; onClose: () => void }) {
  const [reason, setReason] = useState<string | null>(null);
  const [comment, setComment] = useState('');
  const [pending, setPending] = useState(false);
  const send = () => {
    if (pending) return;
    if (!reason) return void toast.error('Choisissez une raison');
    setPending(true);
    dialogCalls.report(messageId, reason, comment.trim()).then(
      () => {
        toast.success('Signalement envoyé aux modérateurs');
        onClose();
      },
      (err: unknown) => {
        setPending(false);
        toast.error(answerMessage(err));
      },
    );
  };
  return (
    <Dialog title="Signaler le message" onClose={onClose}>
      <h2>Signaler le message</h2>
      <p>Sélectionne la raison du signalement. L'équipe de modération sera notifiée.</p>
      <div role="radiogroup" aria-label="Raison" className="qn-report-reasons">
        {REASONS.map(([value, label]) => (
          <label key={value} className="qn-report-reason">
            <input type="radio" name="qn-report-reason" value={value} checked={reason === value} onChange={() => setReason(value)} />
            {label}
          </label>
        ))}
      </div>
      <textarea aria-label="Commentaire" placeholder="Commentaire optionnel..." maxLength={500} value={comment} onChange={(e) => setComment(e.target.value)} />
      <div className="qn-dialog-buttons">
        <button type="button" onClick={onClose}>
          Annuler
        </button>
        {/* aria-disabled rather than disabled, so a press without a reason can say why */}
        <button type="button" className="qn-primary qn-danger-button" aria-disabled={!reason || pending} onClick={send}>
          {pending ? 'Envoi...' : 'Signaler'}
        </button>
      </div>
    </Dialog>
  );
}
