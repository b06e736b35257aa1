import { useState, type KeyboardEvent } from 'react';

export function Spoiler({ text }: { text: string }) {
  const [revealed, setRevealed] = useState(false);
  if (revealed) return <span className="qn-spoiler qn-spoiler-revealed">{text}</span>;
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      setRevealed(true);
    }
  };
  return (
    <span
      className="qn-spoiler"
      role="button"
      tabIndex={0}
      aria-label="Contenu masqué — cliquer pour révéler"
      onClick={() => setRevealed(true)}
      onKeyDown={onKeyDown}
    >
      {text}
    </span>
  );
}
