/** Pure pieces of the audio and video sections: device names, the level meter, the permission notice. */

export type DeviceKind = 'audioinput' | 'audiooutput' | 'videoinput';

const FALLBACK_NAME: Record<DeviceKind, string> = { audioinput: 'Micro', audiooutput: 'Sortie', videoinput: 'Caméra' };

/** A device's label, or a name made from its id when the platform hides labels (before any permission). */
export function deviceLabel(device: { kind: string; label: string; deviceId: string }): string {
  if (device.label) return device.label;
  const name = FALLBACK_NAME[device.kind as DeviceKind] ?? 'Périphérique';
  return `${name} ${device.deviceId.slice(0, 6)}`;
}

/**
 * The devices of one kind to offer after "Défaut du système": the platform's own "default" and
 * "communications" entries repeat a real device, and an empty id is the default itself.
 */
export function choosableDevices<T extends { kind: string; deviceId: string }>(devices: T[], kind: DeviceKind): T[] {
  return devices.filter((d) => d.kind === kind && d.deviceId !== '' && d.deviceId !== 'default' && d.deviceId !== 'communications');
}

/** The meter's width in percent from the analyser's byte frequency data: min(100, mean / 128 × 100). */
export function meterLevel(data: ArrayLike<number>): number {
  if (data.length === 0) return 0;
  let sum = 0;
  for (let i = 0; i < data.length; i++) sum += data[i]!;
  return Math.min(100, (sum / data.length / 128) * 100);
}

/** What the platform says of a permission; `unknown` when it cannot be asked, and the devices are listed anyway. */
export type PermissionView = 'granted' | 'denied' | 'prompt' | 'unknown';
