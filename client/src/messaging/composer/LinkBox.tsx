import { useState } from 'react';

interface Props {
  onConfirm: (url: string) => void;
  onClose: () => void;
}

export function LinkBox({ onConfirm, onClose }: Props) {
  const [url, setUrl] = useState('https://');
  return (
    <div className="qn-link-box" role="group" aria-label="Lien">
      <input
        type="url"
        aria-label="URL"
        value={url}
        autoFocus
        onChange={(e) => setUrl(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') {
            e.preventDefault();
            onConfirm(url);
          } else if (e.key === 'Escape') {
            e.preventDefault();
            onClose();
          }
        }}
      />
      <button type="button" onClick={() => onConfirm(url)}>
        OK
      </button>
      <button type="button" aria-label="Fermer" onClick={onClose}>
        ✕
      </button>
    </div>
  );
}
