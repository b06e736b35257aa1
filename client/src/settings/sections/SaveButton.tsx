/** The section's "Sauvegarder" button. */
export function SaveButton({ saving, onSave, label = 'Sauvegarder' }: { saving: boolean; onSave: () => void; label?: string }) {
  return (
    <button type="button" className="qn-prefs-button qn-prefs-button--primary" disabled={saving} onClick={onSave}>
      {label}
    </button>
  );
}
