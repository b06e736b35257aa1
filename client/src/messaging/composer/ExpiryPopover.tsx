import { EXPIRY_CHOICES } from './limits';

interface Props {
  value: number | null;
  onChoose: (seconds: number | null) => void;
}

export const expiryLabel = (seconds: number | null) => EXPIRY_CHOICES.find((c) => c.seconds === seconds)?.label ?? '';

export function ExpiryPopover({ value, onChoose }: Props) {
  return (
    <div className="qn-composer-popover" role="dialog" aria-label="Expiration du message">
      <div className="qn-composer-popover-title">Expiration du message</div>
      <div role="radiogroup" aria-label="Expiration du message">
        {EXPIRY_CHOICES.map((c) => (
          <button key={c.label} type="button" role="radio" aria-checked={value === c.seconds} onClick={() => onChoose(c.seconds)}>
            {c.label}
          </button>
        ))}
      </div>
    </div>
  );
}
