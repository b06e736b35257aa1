import type { ReactNode } from 'react';

export interface PopupItem {
  key: string;
  content: ReactNode;
}

interface Props {
  label: string;
  items: PopupItem[];
  selected: number;
  onChoose: (index: number) => void;
  onHover: (index: number) => void;
}

export function AutocompletePopup({ label, items, selected, onChoose, onHover }: Props) {
  return (
    <div className="qn-composer-popup">
      <div className="qn-composer-popup-title">{label}</div>
      <ul role="listbox" aria-label={label}>
        {items.map((item, i) => (
          <li
            key={item.key}
            role="option"
            aria-selected={i === selected}
            className={i === selected ? 'selected' : undefined}
            // keeps the focus in the text area
            onMouseDown={(e) => e.preventDefault()}
            onMouseEnter={() => onHover(i)}
            onClick={() => onChoose(i)}
          >
            {item.content}
          </li>
        ))}
      </ul>
    </div>
  );
}
