import { SaveButton } from './SaveButton';
import { SettingSwitch } from './SettingSwitch';
import { useSettingsForm } from './settingsForm';
import './appearance.css';

const DEFAULTS = {
  emoji_style: 'native',
  time_format: '24h',
  date_format: 'DD/MM/YYYY',
  show_timestamps: 'hover',
  gif_autoplay: 'always',
  message_grouping_minutes: 5,
  link_preview: true,
};

type ChoiceField = 'emoji_style' | 'time_format' | 'date_format' | 'show_timestamps' | 'gif_autoplay';

const CHOICES: [ChoiceField, string, [string, string][]][] = [
  ['emoji_style', "Style d'emojis", [['native', 'Emojis natifs du système'], ['twemoji', 'Twemoji (Twitter)']]],
  ['time_format', "Format de l'heure", [['24h', '24 heures (14:30)'], ['12h', '12 heures (2:30 PM)']]],
  ['date_format', 'Format de date', [['DD/MM/YYYY', 'JJ/MM/AAAA (31/12/2025)'], ['MM/DD/YYYY', 'MM/JJ/AAAA (12/31/2025)'], ['YYYY-MM-DD', 'ISO (2025-12-31)']]],
  ['show_timestamps', 'Affichage des horodatages', [['always', 'Toujours visible'], ['hover', 'Au survol'], ['never', 'Jamais']]],
  ['gif_autoplay', 'Lecture automatique des GIFs', [['always', 'Toujours'], ['hover', 'Au survol'], ['never', 'Jamais']]],
];

export default function TextDisplaySection() {
  const { form, update, save, saving } = useSettingsForm(DEFAULTS);
  return (
    <>
      <h2>Texte & Affichage</h2>
      {CHOICES.map(([field, legend, options]) => (
        <fieldset key={field} className="qn-prefs-block qn-appearance-choices">
          <legend>{legend}</legend>
          {options.map(([id, label]) => (
            <label key={id} className="qn-appearance-choice">
              <input type="radio" name={field} value={id} checked={form[field] === id} onChange={() => update({ [field]: id })} />
              {label}
            </label>
          ))}
        </fieldset>
      ))}
      <div className="qn-prefs-block">
        <label className="qn-prefs-field">
          Délai de regroupement des messages — {form.message_grouping_minutes} min
          <input type="range" min={1} max={30} value={form.message_grouping_minutes} onChange={(e) => update({ message_grouping_minutes: Number(e.target.value) })} />
        </label>
        <SettingSwitch label="Prévisualisations de liens" hint="Affiche un aperçu des URLs partagées" checked={form.link_preview} onChange={(v) => update({ link_preview: v })} />
      </div>
      <SaveButton saving={saving} onSave={() => void save()} />
    </>
  );
}
