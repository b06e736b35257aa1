import { setRootFlag } from '../../core/preferences/appearance';
import { SaveButton } from './SaveButton';
import { SettingSwitch } from './SettingSwitch';
import { useSettingsForm } from './settingsForm';

const COLORBLIND: [string, string][] = [
  ['none', 'Aucun'],
  ['deuteranopia', 'Deutéranopie (rouge-vert)'],
  ['protanopia', 'Protanopie (rouge)'],
  ['tritanopia', 'Tritanopie (bleu-jaune)'],
];

export default function AccessibilitySection() {
  const { form, update, save, saving } = useSettingsForm({ reduce_motion: false as boolean, high_contrast: false as boolean, colorblind_mode: 'none' });
  return (
    <>
      <h2>Accessibilité</h2>
      <div className="qn-prefs-block">
        <SettingSwitch
          label="Réduire les animations"
          hint="Moins d'effets visuels et de transitions"
          checked={form.reduce_motion}
          onChange={(on) => {
            update({ reduce_motion: on });
            setRootFlag('reduce-motion', on);
          }}
        />
        <SettingSwitch
          label="Contraste élevé"
          hint="Améliore la lisibilité des textes"
          checked={form.high_contrast}
          onChange={(on) => {
            update({ high_contrast: on });
            setRootFlag('high-contrast', on);
          }}
        />
      </div>
      <div className="qn-prefs-block">
        <label className="qn-prefs-field">
          Mode daltonisme
          <select value={form.colorblind_mode} onChange={(e) => update({ colorblind_mode: e.target.value })}>
            {COLORBLIND.map(([id, label]) => (
              <option key={id} value={id}>
                {label}
              </option>
            ))}
          </select>
        </label>
      </div>
      <SaveButton saving={saving} onSave={() => void save()} />
    </>
  );
}
