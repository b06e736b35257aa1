import { DataExportCard } from './DataExportCard';
import { SaveButton } from './SaveButton';
import { SettingSwitch } from './SettingSwitch';
import { useSettingsForm } from './settingsForm';

const DEFAULTS = {
  show_online: true,
  dm_from_all: true,
  activity_visibility: 'everyone',
  friend_request_from: 'everyone',
  explicit_content_filter: 'none',
};

const CHOICES: { field: 'activity_visibility' | 'friend_request_from' | 'explicit_content_filter'; label: string; options: [string, string][] }[] = [
  {
    field: 'activity_visibility',
    label: 'Qui peut voir votre activité',
    options: [
      ['everyone', 'Tout le monde'],
      ['friends', 'Amis uniquement'],
      ['nobody', 'Personne'],
    ],
  },
  {
    field: 'friend_request_from',
    label: "Qui peut vous envoyer des demandes d'amis",
    options: [
      ['everyone', 'Tout le monde'],
      ['friends_of_friends', "Amis d'amis"],
      ['nobody', 'Personne'],
    ],
  },
  {
    field: 'explicit_content_filter',
    label: 'Filtre de contenu explicite',
    options: [
      ['none', 'Désactivé'],
      ['members_without_roles', 'Membres sans rôles'],
      ['all', 'Tous les messages'],
    ],
  },
];

export default function PrivacySection() {
  const { form, update, save, saving } = useSettingsForm(DEFAULTS);
  return (
    <>
      <h2>Vie privée</h2>
      <div className="qn-prefs-block">
        <SettingSwitch
          label="Afficher mon statut en ligne"
          hint="Les autres peuvent voir si vous êtes connecté"
          checked={form.show_online}
          onChange={(show_online) => update({ show_online })}
        />
        <SettingSwitch
          label="Autoriser les DMs de tout le monde"
          hint="Messages directs de personnes non-amies"
          checked={form.dm_from_all}
          onChange={(dm_from_all) => update({ dm_from_all })}
        />
      </div>
      <div className="qn-prefs-block">
        {CHOICES.map((c) => (
          <label key={c.field} className="qn-prefs-field">
            {c.label}
            <select value={form[c.field]} onChange={(e) => update({ [c.field]: e.target.value })}>
              {c.options.map(([value, text]) => (
                <option key={value} value={value}>
                  {text}
                </option>
              ))}
            </select>
          </label>
        ))}
      </div>
      <SaveButton saving={saving} onSave={save} />
      <DataExportCard />
    </>
  );
}
