import { useEffect } from 'react';

const carriesFiles = (e: DragEvent) => Array.from(e.dataTransfer?.types ?? []).includes('Files');

/**
 * Files dragged or dropped where nothing takes them would make the engine open the file in place of the app.
 * On the window, so every handler of the page (the composers' on the document) has had its turn first.
 */
export function useDropGuard() {
  useEffect(() => {
    const cancel = (e: DragEvent) => {
      if (carriesFiles(e)) e.preventDefault();
    };
    window.addEventListener('dragover', cancel);
    window.addEventListener('drop', cancel);
    return () => {
      window.removeEventListener('dragover', cancel);
      window.removeEventListener('drop', cancel);
    };
  }, []);
}
