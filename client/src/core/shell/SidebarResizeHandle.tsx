import { SIDEBAR_DEFAULT, clampSidebar, snapSidebar } from '../preferences/layout';

interface Props {
  width: number;
  onChange: (width: number) => void;
}

export function SidebarResizeHandle({ width, onChange }: Props) {
  const store = (w: number) => localStorage.setItem('qn_sidebar_width', String(w));
  const onPointerDown = (e: React.PointerEvent) => {
    e.preventDefault();
    const startX = e.clientX;
    const startWidth = width;
    let current = startWidth;
    const move = (ev: PointerEvent) => {
      current = clampSidebar(startWidth + ev.clientX - startX);
      onChange(current);
    };
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      const snapped = snapSidebar(current);
      onChange(snapped);
      store(snapped);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };
  return (
    <div
      className="qn-sidebar-handle"
      role="separator"
      aria-orientation="vertical"
      aria-valuenow={width}
      title="Redimensionner la barre latérale (double-clic : largeur par défaut)"
      onPointerDown={onPointerDown}
      onDoubleClick={() => {
        onChange(SIDEBAR_DEFAULT);
        store(SIDEBAR_DEFAULT);
      }}
    />
  );
}
