/** The section's "Sauvegarder" button. */
export function SaveButton({ saving, onSave, label = 'Sauvegarder' }: { saving: boolean; onSave: () => void; label?: string }) {
  return (
    <button type="button" className="qn-settings-button qn-settings-button--primary" disabled={saving} onClick={onSave}>
      {label}
    </button>
  );
}
