import { useState } from 'react';
import { Dialog } from '../shared/Dialog';

interface Props {
  name: string;
  onCancel: () => void;
  onSubmit: (password: string) => void;
}

export function VoicePasswordPrompt({ name, onCancel, onSubmit }: Props) {
  const [value, setValue] = useState('');
  const submit = () => value.trim() && onSubmit(value.trim());
  return (
    <Dialog title="Canal protégé" onClose={onCancel}>
      <h2>Canal protégé</h2>
      <p>{`Le canal #${name} est protégé par un mot de passe.`}</p>
      <input
        type="password"
        aria-label="Mot de passe"
        placeholder="Mot de passe..."
        autoFocus
        value={value}
        onChange={(e) => setValue(e.target.value)}
        onKeyDown={(e) => e.key === 'Enter' && submit()}
      />
      <div className="qn-dialog-buttons">
        <button type="button" onClick={onCancel}>
          Annuler
        </button>
        <button type="button" className="qn-primary" disabled={!value.trim()} onClick={submit}>
          Rejoindre
        </button>
      </div>
    </Dialog>
  );
}
