import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useNarrowWindow } from './useNarrowWindow';
import { useDismiss } from './useDismiss';
import './ContextMenu.css';

export type ContextMenuEntry =
  | { label: string; icon?: ReactNode; danger?: boolean; disabled?: boolean; action: () => void }
  | { separator: true }
  | { heading: string }
  /** short choices side by side, such as quick reactions */
  | { row: { label: string; name: string; action: () => void }[]; name: string };

interface Props {
  x: number;
  y: number;
  items: ContextMenuEntry[];
  onClose: () => void;
  label?: string;
  /** fixed placement instead of measuring the box */
  place?: (x: number, y: number) => { left: number; top: number };
}

const MARGIN = 8;

/** Keeps a box of this size 8 px inside the window. */
export function clampMenu(x: number, y: number, w: number, h: number, winW: number, winH: number) {
  return {
    left: Math.max(MARGIN, Math.min(x, winW - w - MARGIN)),
    top: Math.max(MARGIN, Math.min(y, winH - h - MARGIN)),
  };
}

export function ContextMenu({ x, y, items, onClose, label, place }: Props) {
  const narrow = useNarrowWindow();
  const ref = useRef<HTMLDivElement>(null);
  const [pos, setPos] = useState(() => place?.(x, y) ?? { left: x, top: y });

  useLayoutEffect(() => {
    if (narrow || place) return;
    const r = ref.current?.getBoundingClientRect();
    setPos(clampMenu(x, y, r?.width ?? 0, r?.height ?? 0, window.innerWidth, window.innerHeight));
  }, [x, y, narrow, place]);

  useDismiss(ref, onClose);

  useEffect(() => {
    ref.current?.querySelector<HTMLButtonElement>('[role="menuitem"]:not([disabled])')?.focus();
  }, []);

  const body = (
    <div
      ref={ref}
      role="menu"
      aria-label={label}
      className={narrow ? 'qn-menu qn-menu-sheet' : 'qn-menu'}
      style={narrow ? undefined : { left: pos.left, top: pos.top }}
      onContextMenu={(e) => e.preventDefault()}
    >
      {items.map((item, i) => {
        if ('separator' in item) return <div key={i} role="separator" className="qn-menu-separator" />;
        if ('row' in item)
          return (
            <div key={i} role="group" aria-label={item.name} className="qn-menu-row">
              {item.row.map((choice) => (
                <button
                  key={choice.name}
                  type="button"
                  role="menuitem"
                  aria-label={choice.name}
                  title={choice.name}
                  className="qn-menu-item"
                  onClick={() => {
                    onClose();
                    choice.action();
                  }}
                >
                  {choice.label}
                </button>
              ))}
            </div>
          );
        if ('heading' in item)
          return (
            <div key={i} className="qn-menu-heading" role="presentation">
              {item.heading}
            </div>
          );
        return (
          <button
            key={i}
            type="button"
            role="menuitem"
            disabled={item.disabled}
            className={item.danger ? 'qn-menu-item qn-menu-danger' : 'qn-menu-item'}
            onClick={() => {
              onClose();
              item.action();
            }}
          >
            {item.icon}
            <span>{item.label}</span>
          </button>
        );
      })}
    </div>
  );
  return narrow ? <div className="qn-menu-backdrop">{body}</div> : body;
}
