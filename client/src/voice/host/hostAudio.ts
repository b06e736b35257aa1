import { voiceDeps, voiceWarn } from '../voiceDeps';
import { hostInvoke } from './bridge';
import { idleAudioContext } from '../sharedAudio';

/**
 * Remote audio of host peers plays natively in the host. The page still gets a stream with one audio track
 * (so views, playback and speaking detection treat it as audio), but that track is silent: a stream
 * destination of a shared context that nothing is connected to. Speaking comes from the host's levels.
 */
interface RemoteEntry {
  peerId: string;
  track: MediaStreamTrack | null;
}

const remotes = new WeakMap<MediaStream, RemoteEntry>();
const levels = new Map<string, { value: number; at: number }>();
/** A level older than this is taken as silence: the host stops reporting when nothing plays. */
export const LEVEL_STALE_MS = 600;

export function silentRemoteStream(peerId: string): MediaStream {
  let stream: MediaStream;
  try {
    stream = idleAudioContext().createMediaStreamDestination().stream;
  } catch (err) {
    voiceWarn('flux distant muet', err);
    stream = voiceDeps.newStream();
  }
  remotes.set(stream, { peerId, track: stream.getAudioTracks()[0] ?? null });
  return stream;
}

export function forgetRemote(stream: MediaStream, peerId: string): void {
  for (const t of stream.getTracks()) t.stop();
  remotes.delete(stream);
  levels.delete(peerId);
}

export function isHostStream(stream: MediaStream | null | undefined): boolean {
  return !!stream && remotes.has(stream);
}

export function setLevel(peerId: string, value: number): void {
  levels.set(peerId, { value: Number.isFinite(value) ? Math.max(0, value) : 0, at: Date.now() });
}

/** The host's last linear RMS level for this stream; null for a stream that is not a host peer's. */
export function hostLevel(stream: MediaStream): number | null {
  const entry = remotes.get(stream);
  if (!entry) return null;
  // a disabled track (deafened) reads as silence, as an analyser on it would
  if (entry.track && !entry.track.enabled) return 0;
  const level = levels.get(entry.peerId);
  return level && Date.now() - level.at <= LEVEL_STALE_MS ? level.value : 0;
}

export interface RemoteOutput {
  volume: number;
  muted: boolean;
  /** the page's chosen output device id (enumerateDevices), or null/'' for the default */
  sinkId?: string | null;
}

let chosenDevice: string | null | undefined;
/** the page's device id last resolved: volume changes do not ask the host for its sinks again */
let resolvedSink: string | null | undefined;

async function hostDeviceFor(sinkId: string | null | undefined): Promise<string | null> {
  if (!sinkId) return null;
  const devices = (await navigator.mediaDevices?.enumerateDevices?.()) ?? [];
  const label = devices.find((d) => d.kind === 'audiooutput' && d.deviceId === sinkId)?.label;
  if (!label) return null;
  const sinks = await hostInvoke<{ id: string; label: string }[]>('voice.output_devices');
  const exact = sinks.find((s) => s.label === label) ?? sinks.find((s) => s.label.includes(label) || label.includes(s.label));
  return exact?.id ?? null;
}

/** Volume and mute of one host peer, and the page-wide output device; ordinary streams are not ours. */
export async function setHostOutput(stream: MediaStream, output: RemoteOutput): Promise<void> {
  const entry = remotes.get(stream);
  if (!entry) return;
  const volume = Math.min(2, Math.max(0, Number.isFinite(output.volume) ? output.volume : 1));
  try {
    await hostInvoke('voice.set_output', { id: entry.peerId, volume, muted: output.muted });
    const sinkId = output.sinkId === undefined ? undefined : output.sinkId || null;
    if (sinkId !== undefined && sinkId !== resolvedSink) {
      const device = await hostDeviceFor(sinkId);
      if (device !== chosenDevice) {
        await hostInvoke('voice.set_output_device', { device });
        chosenDevice = device;
      }
      resolvedSink = sinkId;
    }
  } catch (err) {
    voiceWarn('sortie audio du pair', err);
  }
}

export function resetHostAudio(): void {
  levels.clear();
  chosenDevice = undefined;
  resolvedSink = undefined;
}
