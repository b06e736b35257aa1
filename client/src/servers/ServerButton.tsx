import { Link } from 'react-router';
import { AtSign, BellOff, X } from 'lucide-react';
import { useLongPress } from '../shared/useLongPress';
import type { ServerSummary } from './types';
import { ServiceImage } from '../core/session/ServiceImage';

interface Props {
  server: ServerSummary;
  current: boolean;
  unread: boolean;
  muted: boolean;
  mentioned: boolean;
  dragging: boolean;
  onHover: () => void;
  onDragStart: () => void;
  onDragEnd: () => void;
  onDrop: () => void;
  onMenu: (x: number, y: number) => void;
  onRemoveFromFolder?: () => void;
}

export function ServerButton(p: Props) {
  const hold = useLongPress(p.onMenu);
  const pill = p.current ? 'qn-pill qn-pill-tall' : p.unread && !p.muted ? 'qn-pill qn-pill-short' : null;
  const initial = [...p.server.name.trim()][0]?.toUpperCase() ?? '?';
  return (
    <div className={p.dragging ? 'qn-server qn-server-dragging' : 'qn-server'}>
      {pill && <span className={pill} aria-hidden="true" />}
      <Link
        to={`/servers/${p.server.id}`}
        className={p.current ? 'qn-rail-button qn-server-button qn-rail-current' : 'qn-rail-button qn-server-button'}
        aria-label={p.server.name}
        aria-current={p.current ? 'page' : undefined}
        title={p.server.name}
        draggable
        onMouseEnter={p.onHover}
        onDragStart={(e) => {
          e.dataTransfer.effectAllowed = 'move';
          e.dataTransfer.setData('text/plain', p.server.id);
          p.onDragStart();
        }}
        onDragEnd={p.onDragEnd}
        onDragOver={(e) => e.preventDefault()}
        onDrop={(e) => {
          e.preventDefault();
          p.onDrop();
        }}
        onContextMenu={(e) => {
          e.preventDefault();
          p.onMenu(e.clientX, e.clientY);
        }}
        {...hold}
      >
        {p.server.icon ? <ServiceImage src={p.server.icon} alt="" /> : <span>{initial}</span>}
      </Link>
      {p.mentioned && (
        <span className="qn-server-mention" title="Mention">
          <AtSign size={10} aria-label="@" />
        </span>
      )}
      {p.muted && <BellOff className="qn-server-muted" size={12} aria-label="En sourdine" />}
      {p.onRemoveFromFolder && (
        <button type="button" className="qn-folder-remove" aria-label="Retirer du dossier" title="Retirer du dossier" onClick={p.onRemoveFromFolder}>
          <X size={10} aria-hidden="true" />
        </button>
      )}
    </div>
  );
}
