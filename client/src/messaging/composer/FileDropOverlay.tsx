import { useEffect, useRef, useState } from 'react';
import { filesOf } from './attachments';

const carriesFiles = (e: DragEvent) => Array.from(e.dataTransfer?.types ?? []).includes('Files');

interface Props {
  onFiles: (files: File[]) => void;
  /** whether this composer takes files dropped outside every composer (only one does, in the split view) */
  takesFiles: () => boolean;
}

/** Shown while files are dragged over the window; a drop anywhere hands them over. */
export function FileDropOverlay({ onFiles, takesFiles }: Props) {
  const [shown, setShown] = useState(false);
  const depth = useRef(0);
  const onFilesRef = useRef(onFiles);
  onFilesRef.current = onFiles;
  const takesRef = useRef(takesFiles);
  takesRef.current = takesFiles;

  useEffect(() => {
    const enter = (e: DragEvent) => {
      if (!carriesFiles(e) || !takesRef.current()) return;
      depth.current += 1;
      setShown(true);
    };
    const leave = (e: DragEvent) => {
      if (!carriesFiles(e)) return;
      depth.current = Math.max(0, depth.current - 1);
      if (depth.current === 0) setShown(false);
    };
    const over = (e: DragEvent) => {
      if (carriesFiles(e)) e.preventDefault();
    };
    const drop = (e: DragEvent) => {
      depth.current = 0;
      setShown(false);
      if (!carriesFiles(e) || e.defaultPrevented || !takesRef.current()) return;
      e.preventDefault();
      const files = filesOf(e.dataTransfer);
      if (files.length) onFilesRef.current(files);
    };
    window.addEventListener('dragenter', enter);
    window.addEventListener('dragleave', leave);
    window.addEventListener('dragover', over);
    // before the window, where the shell cancels every file drop: defaultPrevented here means another handler took it
    document.addEventListener('drop', drop);
    return () => {
      window.removeEventListener('dragenter', enter);
      window.removeEventListener('dragleave', leave);
      window.removeEventListener('dragover', over);
      document.removeEventListener('drop', drop);
    };
  }, []);

  if (!shown) return null;
  return (
    <div className="qn-drop-overlay" aria-hidden>
      <div className="qn-drop-overlay-box">
        <p className="qn-drop-overlay-title">Déposez vos fichiers ici</p>
        <p>Ils seront ajoutés en pièces jointes</p>
      </div>
    </div>
  );
}
