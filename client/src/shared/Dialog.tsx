import { useEffect, type ReactNode } from 'react';
import './Dialog.css';

interface Props {
  title: string;
  onClose: () => void;
  /** Escape closes it too */
  escape?: boolean;
  children: ReactNode;
}

/** A modal box over a dimmed backdrop; a press on the backdrop closes it. */
export function Dialog({ title, onClose, escape = true, children }: Props) {
  useEffect(() => {
    if (!escape) return;
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && onClose();
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [escape, onClose]);
  return (
    <div className="qn-dialog-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="qn-dialog" role="dialog" aria-modal="true" aria-label={title}>
        {children}
      </div>
    </div>
  );
}
