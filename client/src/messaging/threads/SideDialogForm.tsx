import type { ReactNode } from 'react';

interface Props {
  title: string;
  onSubmit: () => void;
  onClose: () => void;
  canSubmit: boolean;
  busy: boolean;
  submitLabel: string;
  busyLabel: string;
  children: ReactNode;
}

/** The side panels' creation form over a backdrop: title, fields, "Annuler" and the submit button; Escape closes only it. */
export function SideDialogForm({ title, onSubmit, onClose, canSubmit, busy, submitLabel, busyLabel, children }: Props) {
  return (
    <div className="qn-side-backdrop">
      <form
        role="dialog"
        aria-modal="true"
        aria-label={title}
        className="qn-side-dialog"
        onSubmit={(e) => {
          e.preventDefault();
          onSubmit();
        }}
        onKeyDown={(e) => {
          if (e.key === 'Escape') {
            e.stopPropagation();
            onClose();
          }
        }}
      >
        <h2>{title}</h2>
        {children}
        <div className="qn-side-dialog-actions">
          <button type="button" onClick={onClose}>
            Annuler
          </button>
          <button type="submit" disabled={!canSubmit || busy}>
            {busy ? busyLabel : submitLabel}
          </button>
        </div>
      </form>
    </div>
  );
}
