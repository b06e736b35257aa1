import { deviceLabel } from './mediaModel';

interface Props {
  label: string;
  devices: MediaDeviceInfo[];
  value: string;
  onChange: (id: string) => void;
  refreshLabel?: string;
  onRefresh?: () => void;
}

/** A device choice: the system default, then each device by its label or a name made from its id. */
export function DeviceSelect({ label, devices, value, onChange, refreshLabel, onRefresh }: Props) {
  // A stored device that is gone shows as the default rather than as a blank.
  const shown = devices.some((d) => d.deviceId === value) ? value : '';
  return (
    <div className="qn-prefs-row">
      <label className="qn-prefs-field qn-prefs-grow">
        {label}
        <select value={shown} onChange={(e) => onChange(e.target.value)}>
          <option value="">Défaut du système</option>
          {devices.map((d) => (
            <option key={d.deviceId} value={d.deviceId}>
              {deviceLabel(d)}
            </option>
          ))}
        </select>
      </label>
      {onRefresh && (
        <button type="button" className="qn-prefs-button" onClick={onRefresh}>
          {refreshLabel}
        </button>
      )}
    </div>
  );
}
