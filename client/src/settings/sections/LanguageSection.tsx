import { SaveButton } from './SaveButton';
import { useSettingsForm } from './settingsForm';

const LANGUAGES: [string, string][] = [
  ['fr', '🇫🇷 Français'],
  ['en', '🇬🇧 English'],
  ['es', '🇪🇸 Español'],
  ['de', '🇩🇪 Deutsch'],
  ['pt', '🇧🇷 Português'],
  ['ja', '🇯🇵 日本語'],
  ['ko', '🇰🇷 한국어'],
  ['zh', '🇨🇳 中文'],
];

/** The choice is kept for the account; the interface itself stays in French. */
export default function LanguageSection() {
  const { form, update, save, saving } = useSettingsForm({ language: 'fr' });
  return (
    <>
      <h2>Langue & Région</h2>
      <fieldset className="qn-prefs-block qn-prefs-choices">
        <legend>Langue de l'interface</legend>
        {LANGUAGES.map(([id, label]) => (
          <label key={id} className="qn-prefs-choice">
            <input type="radio" name="language" value={id} checked={form.language === id} onChange={() => update({ language: id })} />
            {label}
          </label>
        ))}
      </fieldset>
      <SaveButton saving={saving} onSave={save} />
    </>
  );
}
