import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { clampMenu } from '../../shared/ContextMenu';
import { dialogCalls } from './dialogApi';
import { REMINDER_PRESETS, reminderTime } from './reminderTimes';
import './dialogs.css';

interface Props {
  messageId: string;
  x: number;
  y: number;
  onClose: () => void;
}

export function ReminderPopover({ messageId, x, y, onClose }: Props) {
  const [custom, setCustom] = useState('');
  const [pending, setPending] = useState(false);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && onClose();
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  const set = (at: Date) => {
    if (!(at.getTime() > Date.now())) return void toast.error('La date doit être dans le futur');
    if (pending) return;
    setPending(true);
    dialogCalls.remind(messageId, at).then(
      () => {
        toast.success('Rappel programmé');
        onClose();
      },
      () => {
        setPending(false);
        toast.error('Impossible de définir le rappel');
      },
    );
  };
  const pos = clampMenu(x, y, 240, 260, window.innerWidth, window.innerHeight);
  return (
    <div className="qn-popover qn-reminder" role="dialog" aria-label="Me rappeler" style={{ left: pos.left, top: pos.top }}>
      <div className="qn-popover-title">Me rappeler</div>
      {REMINDER_PRESETS.map(([preset, label]) => (
        <button key={preset} type="button" className="qn-popover-item" disabled={pending} onClick={() => set(reminderTime(preset, new Date()))}>
          {label}
        </button>
      ))}
      <div className="qn-popover-title">Personnalisé</div>
      <div className="qn-reminder-custom">
        <input type="datetime-local" aria-label="Personnalisé" value={custom} onChange={(e) => setCustom(e.target.value)} />
        <button type="button" disabled={!custom || pending} onClick={() => set(new Date(custom))}>
          Définir
        </button>
      </div>
      <button type="button" className="qn-popover-close" aria-label="Fermer" onClick={onClose}>
        ✕
      </button>
    </div>
  );
}
