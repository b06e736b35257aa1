import { useCallback, useEffect, useRef, useState } from 'react';
import { choosableDevices, type DeviceKind, type PermissionView } from './mediaModel';

/** A device permission as the platform reports it, followed while the section is open. */
export function useMediaPermission(name: 'microphone' | 'camera'): [PermissionView, (p: PermissionView) => void] {
  const [state, setState] = useState<PermissionView>('unknown');
  useEffect(() => {
    let status: PermissionStatus | null = null;
    let alive = true;
    const update = () => status && setState(status.state as PermissionView);
    navigator.permissions
      ?.query({ name: name as PermissionName })
      .then((s) => {
        if (!alive) return;
        status = s;
        update();
        s.addEventListener('change', update);
      })
      .catch(() => {
        // not askable here: the devices are listed anyway
      });
    return () => {
      alive = false;
      status?.removeEventListener('change', update);
    };
  }, [name]);
  return [state, setState];
}

/** The devices of one kind, read again on request and whenever the platform's list changes. */
export function useDeviceList(kind: DeviceKind): [MediaDeviceInfo[], () => Promise<void>] {
  const [devices, setDevices] = useState<MediaDeviceInfo[]>([]);
  const refresh = useCallback(async () => {
    try {
      const all = (await navigator.mediaDevices?.enumerateDevices()) ?? [];
      setDevices(choosableDevices(all, kind));
    } catch {
      setDevices([]);
    }
  }, [kind]);
  useEffect(() => {
    void refresh();
    const md = navigator.mediaDevices;
    md?.addEventListener?.('devicechange', refresh);
    return () => md?.removeEventListener?.('devicechange', refresh);
  }, [refresh]);
  return [devices, refresh];
}

/** Opens a device once, only to obtain the permission, and lets it go at once. */
export async function askPermission(constraints: MediaStreamConstraints): Promise<boolean> {
  try {
    const stream = await navigator.mediaDevices.getUserMedia(constraints);
    stream.getTracks().forEach((t) => t.stop());
    return true;
  } catch {
    return false;
  }
}

/** The stored device choice ('' is the system default). */
export function useStoredDevice(key: string): [string, (id: string) => void] {
  const [id, setId] = useState(() => localStorage.getItem(key) ?? '');
  const choose = (next: string) => {
    localStorage.setItem(key, next);
    setId(next);
  };
  return [id, choose];
}

/**
 * A test stream that is stopped on demand, on unmount, and — when its device changes while it runs —
 * restarted 100 ms later. `open` returns the function that ends what it opened.
 */
export function useTestStream(open: (deviceId: string) => Promise<() => void>, deviceId: string) {
  const [running, setRunning] = useState(false);
  const runningRef = useRef(false);
  const stopRef = useRef<(() => void) | null>(null);
  const generation = useRef(0);
  const restartTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const stop = useCallback(() => {
    clearTimeout(restartTimer.current);
    generation.current++;
    stopRef.current?.();
    stopRef.current = null;
    runningRef.current = false;
    setRunning(false);
  }, []);

  const start = useCallback(
    async (id: string) => {
      stop();
      const mine = ++generation.current;
      runningRef.current = true;
      setRunning(true);
      const end = await open(id);
      // stopped, restarted or left while the device was opening
      if (mine !== generation.current) end();
      else stopRef.current = end;
    },
    [open, stop],
  );

  const lastDevice = useRef(deviceId);
  useEffect(() => {
    if (lastDevice.current === deviceId) return;
    lastDevice.current = deviceId;
    if (!runningRef.current) return;
    stop();
    restartTimer.current = setTimeout(() => void start(deviceId), 100);
  }, [deviceId, start, stop]);

  useEffect(() => stop, [stop]);
  return { running, start: () => start(deviceId), stop };
}

/** Whether this platform lets a page choose where its sound goes. */
export const outputChoiceSupported = () => typeof HTMLMediaElement !== 'undefined' && 'setSinkId' in HTMLMediaElement.prototype;

/** Sends every audio and video element of the page to the given output ('' = system default). */
export function applyAudioOutput(deviceId: string): void {
  for (const el of document.querySelectorAll<HTMLMediaElement & { setSinkId?: (id: string) => Promise<void> }>('audio, video')) {
    el.setSinkId?.(deviceId).catch(() => {});
  }
}
