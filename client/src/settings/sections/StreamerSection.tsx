import { setRootFlag } from '../../core/preferences/appearance';
import { SaveButton } from './SaveButton';
import { SettingSwitch } from './SettingSwitch';
import { useSettingsForm } from './settingsForm';
import './appearance.css';

const HIDDEN = ['Adresse e-mail', 'Tag utilisateur', 'Invitations de serveur', 'URLs de streaming', 'Informations personnelles du profil', "Notifications d'appel entrant"];

export default function StreamerSection() {
  const { form, update, save, saving } = useSettingsForm({ streamer_mode: false as boolean });
  return (
    <>
      <h2>Mode Streamer</h2>
      <div className="qn-prefs-block">
        <SettingSwitch
          label=" Mode Streamer"
          hint="Masque les informations sensibles à l'écran"
          checked={form.streamer_mode}
          onChange={(on) => {
            update({ streamer_mode: on });
            setRootFlag('streamer-mode', on);
          }}
        />
        {form.streamer_mode && (
          <>
            <h3>Éléments masqués</h3>
            <ul className="qn-sensitive-list">
              {HIDDEN.map((item) => (
                <li key={item}>{item}</li>
              ))}
            </ul>
          </>
        )}
      </div>
      <SaveButton saving={saving} onSave={() => void save()} />
    </>
  );
}
