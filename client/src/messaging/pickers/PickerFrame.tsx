import type { KeyboardEvent, ReactNode } from 'react';
import { useNarrowWindow } from '../../shared/useNarrowWindow';
import './pickers.css';

interface Props {
  label: string;
  onClose: () => void;
  children: ReactNode;
  className?: string;
}

/** A picker's box: a popover above the composer, or a bottom sheet on a narrow window; Escape closes it. */
export function PickerFrame({ label, onClose, children, className = '' }: Props) {
  const narrow = useNarrowWindow();
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    // the picker's Escape only: no side panel or split view behind it closes too
    e.stopPropagation();
    e.nativeEvent.stopImmediatePropagation();
    onClose();
  };
  const box = (
    <div className={`qn-picker ${narrow ? 'qn-picker-sheet' : ''} ${className}`} role="dialog" aria-label={label} onKeyDown={onKeyDown}>
      {children}
    </div>
  );
  if (!narrow) return box;
  return (
    <>
      <div className="qn-picker-backdrop" aria-hidden="true" onClick={onClose} />
      {box}
    </>
  );
}
