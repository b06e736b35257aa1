import { File as FileIcon, X } from 'lucide-react';
import type { PendingAttachment } from './attachments';
import { VIDEO_LIFETIMES, formatSize } from './limits';

interface Props {
  items: PendingAttachment[];
  onRemove: (index: number) => void;
  onLifetime: (index: number, hours: number | null) => void;
}

export function PendingAttachments({ items, onRemove, onLifetime }: Props) {
  const hasVideo = items.some((p) => p.file.type.startsWith('video/'));
  return (
    <div className="qn-pending">
      <ul className="qn-pending-list" aria-label="Pièces jointes">
        {items.map((p, i) => {
          const video = p.file.type.startsWith('video/');
          return (
            <li key={`${p.file.name}-${i}`} className="qn-pending-item">
              {p.preview && video ? (
                <video src={p.preview} muted loop autoPlay playsInline width={80} height={80} />
              ) : p.preview ? (
                <img src={p.preview} alt={p.file.name} width={80} height={80} />
              ) : (
                <span className="qn-pending-icon">
                  <FileIcon size={28} aria-hidden />
                </span>
              )}
              <span className="qn-pending-name">{p.file.name}</span>
              <span className="qn-pending-size">{formatSize(p.file.size)}</span>
              {video && (
                <select
                  aria-label="Durée de vie"
                  value={p.ttlHours === null ? '' : String(p.ttlHours)}
                  onChange={(e) => onLifetime(i, e.target.value === '' ? null : Number(e.target.value))}
                >
                  {VIDEO_LIFETIMES.map((l) => (
                    <option key={l.label} value={l.hours === null ? '' : String(l.hours)}>
                      {l.label}
                    </option>
                  ))}
                </select>
              )}
              <button type="button" className="qn-pending-remove" aria-label={`Retirer ${p.file.name}`} onClick={() => onRemove(i)}>
                <X size={14} aria-hidden />
              </button>
            </li>
          );
        })}
      </ul>
      {hasVideo && <p className="qn-pending-note">TTL vidéos configuré par fichier</p>}
    </div>
  );
}
