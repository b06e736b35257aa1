// The voice feature as other features see it.
export { callKeys } from './queryKeys';
export { useDirectCallStore } from './directCallStore';
export { registerVoice } from './register';
export { useVoiceStore, joinErrorText, peerConnections } from './voiceStore';
export { VoicePlayback } from './VoicePlayback';
export { DirectCallLayer } from './DirectCallLayer';
export { VoiceConnectionPanel } from './VoiceDock';
export { createPeerConnection, webrtcAvailable, setPeerConnectionFactory, WEBRTC_MISSING } from './rtc';
export type { RoomParticipant, LiveStream, PeerRecord } from './voiceTypes';
