import { useState } from 'react';
import toast from 'react-hot-toast';
import { playCue, soundsEnabled } from '../../core/notifications/sounds';
import { SaveButton } from './SaveButton';
import { SettingSwitch } from './SettingSwitch';
import { useSettingsForm } from './settingsForm';

type Permission = 'unsupported' | NotificationPermission;

function currentPermission(): Permission {
  return typeof Notification === 'undefined' ? 'unsupported' : Notification.permission;
}

function DesktopNotifications() {
  const [permission, setPermission] = useState<Permission>(currentPermission);
  const ask = async () => {
    try {
      const answer = await Notification.requestPermission();
      setPermission(answer);
      if (answer === 'granted') toast.success('Notifications bureau activées !');
      else toast.error('Permission refusée par le navigateur');
    } catch {
      toast.error('Permission refusée par le navigateur');
    }
  };
  const test = () => {
    try {
      new Notification('Quillnest', { body: 'Les notifications fonctionnent !', icon: '/icon.svg' });
    } catch {
      // a platform that refuses to show it has nothing more to tell
    }
  };
  return (
    <div className="qn-prefs-block">
      <h3>Notifications bureau</h3>
      {permission === 'unsupported' && <p className="qn-prefs-hint">Non supporté par ce navigateur.</p>}
      {permission === 'granted' && (
        <div className="qn-prefs-row">
          <span>Activées</span>
          <button type="button" className="qn-prefs-button" onClick={test}>
            Tester
          </button>
        </div>
      )}
      {permission === 'default' && (
        <button type="button" className="qn-prefs-button qn-prefs-button--primary" onClick={ask}>
          Activer les notifications bureau
        </button>
      )}
      {permission === 'denied' && (
        <p className="qn-prefs-hint">Permission refusée. Modifie les paramètres de ton navigateur pour les activer.</p>
      )}
    </div>
  );
}

function SoundCues() {
  const [on, setOn] = useState(soundsEnabled);
  const toggle = (next: boolean) => {
    localStorage.setItem('audio_notif_enabled', next ? 'true' : 'false');
    setOn(next);
  };
  return (
    <div className="qn-prefs-block">
      <div className="qn-prefs-row">
        <SettingSwitch label="Sons de notification" hint="Sons pour les messages, mentions et appels entrants" checked={on} onChange={toggle} />
        {on && (
          <button type="button" className="qn-prefs-button" onClick={() => playCue('mention')}>
            Tester
          </button>
        )}
      </div>
    </div>
  );
}

const QUIET_DEFAULTS = { quiet_hours_enabled: false, quiet_hours_start: '22:00', quiet_hours_end: '08:00' };

export default function NotificationsSection() {
  const { form, update, save, saving } = useSettingsForm(QUIET_DEFAULTS);
  return (
    <>
      <h2>Notifications</h2>
      <DesktopNotifications />
      <SoundCues />
      <div className="qn-prefs-block">
        <SettingSwitch
          label="Heures silencieuses"
          hint="Aucune notification pendant cette plage"
          checked={form.quiet_hours_enabled}
          onChange={(quiet_hours_enabled) => update({ quiet_hours_enabled })}
        />
        {form.quiet_hours_enabled && (
          <div className="qn-prefs-row">
            <label className="qn-prefs-field">
              Début
              <input type="time" value={form.quiet_hours_start} onChange={(e) => update({ quiet_hours_start: e.target.value })} />
            </label>
            <label className="qn-prefs-field">
              Fin
              <input type="time" value={form.quiet_hours_end} onChange={(e) => update({ quiet_hours_end: e.target.value })} />
            </label>
          </div>
        )}
      </div>
      <SaveButton saving={saving} onSave={save} />
    </>
  );
}
