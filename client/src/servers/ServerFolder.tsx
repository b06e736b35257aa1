import type { ReactNode } from 'react';
import { ChevronDown, ChevronRight, Folder } from 'lucide-react';
import type { ServerFolder as FolderRecord } from './railModel';

interface Props {
  folder: FolderRecord;
  count: number;
  open: boolean;
  holdsCurrent: boolean;
  onToggle: () => void;
  children: ReactNode;
}

export function ServerFolder({ folder, count, open, holdsCurrent, onToggle, children }: Props) {
  return (
    <div className="qn-folder">
      <button
        type="button"
        className={holdsCurrent ? 'qn-folder-button qn-folder-current' : 'qn-folder-button'}
        style={{ background: `${folder.color}33`, border: `2px solid ${folder.color}` }}
        aria-expanded={open}
        aria-label={`${folder.name} (${count})`}
        title={folder.name}
        onClick={onToggle}
      >
        <Folder size={14} aria-hidden="true" />
        <span>{count}</span>
        {open ? <ChevronDown size={10} aria-hidden="true" /> : <ChevronRight size={10} aria-hidden="true" />}
      </button>
      {open && <div className="qn-folder-list">{children}</div>}
    </div>
  );
}
