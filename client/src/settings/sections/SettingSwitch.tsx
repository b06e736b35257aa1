interface Props {
  label: string;
  hint?: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
}

/** A labelled on/off switch with its explanation below the label. */
export function SettingSwitch({ label, hint, checked, onChange, disabled }: Props) {
  return (
    <label className="qn-prefs-row qn-prefs-switch">
      <span>
        <span className="qn-prefs-switch__label">{label}</span>
        {hint && <span className="qn-prefs-hint">{hint}</span>}
      </span>
      <input type="checkbox" role="switch" checked={checked} disabled={disabled} onChange={(e) => onChange(e.target.checked)} />
    </label>
  );
}
