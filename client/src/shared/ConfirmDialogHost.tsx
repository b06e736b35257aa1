import { useEffect, useRef } from 'react';
import { AlertTriangle } from 'lucide-react';
import { useConfirmStore } from './confirm';
import './ConfirmDialogHost.css';

export function ConfirmDialogHost() {
  const pending = useConfirmStore((s) => s.pending);
  const answer = useConfirmStore((s) => s.answer);
  const cancelRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!pending) return;
    cancelRef.current?.focus();
    // Capture phase so Escape answers the dialog before any other key handler sees it.
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopImmediatePropagation();
      answer(false);
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [pending, answer]);

  if (!pending) return null;
  return (
    <div className="qn-confirm-backdrop" onMouseDown={(e) => e.target === e.currentTarget && answer(false)}>
      <div
        className="qn-confirm"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={pending.title ? 'qn-confirm-title' : undefined}
        aria-label={pending.title ? undefined : pending.message}
        aria-describedby="qn-confirm-message"
      >
        {pending.danger && <AlertTriangle className="qn-confirm-icon" aria-hidden="true" />}
        {pending.title && <h2 id="qn-confirm-title">{pending.title}</h2>}
        <p id="qn-confirm-message">{pending.message}</p>
        <div className="qn-confirm-buttons">
          <button ref={cancelRef} type="button" onClick={() => answer(false)}>
            {pending.cancelLabel}
          </button>
          <button type="button" className={pending.danger ? 'qn-danger' : 'qn-primary'} onClick={() => answer(true)}>
            {pending.confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
