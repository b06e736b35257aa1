import { ChevronDown, ChevronRight, Plus } from 'lucide-react';

interface Props {
  label: string;
  collapsed: boolean;
  dragOver: boolean;
  onToggle: () => void;
  onCreate: () => void;
  onMenu: (x: number, y: number) => void;
  onDragOver: () => void;
  onDrop: () => void;
}

export function CategoryHeader(p: Props) {
  return (
    <div
      className={p.dragOver ? 'qn-category qn-channel-dragover' : 'qn-category'}
      onContextMenu={(e) => {
        e.preventDefault();
        p.onMenu(e.clientX, e.clientY);
      }}
      onDragOver={(e) => {
        e.preventDefault();
        p.onDragOver();
      }}
      onDrop={(e) => {
        e.preventDefault();
        p.onDrop();
      }}
    >
      <span
        role="button"
        tabIndex={0}
        aria-expanded={!p.collapsed}
        className="qn-category-toggle"
        onClick={p.onToggle}
        onKeyDown={(e) => {
          if (e.key === 'Enter' || e.key === ' ') {
            e.preventDefault();
            p.onToggle();
          }
        }}
      >
        {p.collapsed ? <ChevronRight size={12} aria-hidden="true" /> : <ChevronDown size={12} aria-hidden="true" />}
        {p.label}
      </span>
      <button type="button" className="qn-category-add" title={`Créer un canal dans ${p.label}`} aria-label={`Créer un canal dans ${p.label}`} onClick={p.onCreate}>
        <Plus size={14} aria-hidden="true" />
      </button>
    </div>
  );
}
