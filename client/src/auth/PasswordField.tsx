import { useState, type ReactNode } from 'react';
import { Eye, EyeOff } from 'lucide-react';

interface Props {
  id: string;
  label: ReactNode;
  value: string;
  onChange: (value: string) => void;
  placeholder: string;
  minLength?: number;
  autoComplete: string;
  invalid?: boolean;
  /** the eye button is offered on the main password field only */
  toggle?: boolean;
}

export function PasswordField({ id, label, value, onChange, placeholder, minLength, autoComplete, invalid, toggle = true }: Props) {
  const [shown, setShown] = useState(false);
  return (
    <div className="qn-auth-field">
      <label htmlFor={id}>{label}</label>
      <div className="qn-auth-password">
        <input
          id={id}
          type={shown ? 'text' : 'password'}
          required
          minLength={minLength}
          placeholder={placeholder}
          autoComplete={autoComplete}
          value={value}
          aria-invalid={invalid || undefined}
          className={invalid ? 'qn-invalid' : undefined}
          onChange={(e) => onChange(e.target.value)}
        />
        {toggle && (
          <button type="button" tabIndex={-1} aria-label={shown ? 'Masquer le mot de passe' : 'Afficher le mot de passe'} onClick={() => setShown(!shown)}>
            {shown ? <EyeOff size={18} aria-hidden="true" /> : <Eye size={18} aria-hidden="true" />}
          </button>
        )}
      </div>
    </div>
  );
}
