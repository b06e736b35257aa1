// What rtc.ts loads, on demand, when the page runs in the desktop host without a native peer connection.
import { hostInvoke } from './bridge';
import { hostLevel, isHostStream, resetHostAudio, setHostOutput } from './hostAudio';
import { resetTap } from './hostAudioTap';
import { HostPeerConnection } from './hostPeerConnection';

export { hostLevel, isHostStream, setHostOutput };

export function createHostPeerConnection(config: RTCConfiguration): RTCPeerConnection {
  return new HostPeerConnection(config) as unknown as RTCPeerConnection;
}

/** Sign-out: the host closes every peer of the page; the tap stops. */
export async function resetHostVoice(): Promise<void> {
  resetHostAudio();
  await Promise.all([hostInvoke('voice.reset').catch(() => {}), resetTap()]);
}
