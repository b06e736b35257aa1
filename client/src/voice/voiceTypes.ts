export interface PeerRecord {
  userId: string;
  username: string;
  avatar: string | null;
  discriminator: string | null;
  /** their camera and microphone */
  stream: MediaStream | null;
  screenStream: MediaStream | null;
  muted: boolean;
  deafened: boolean;
  videoEnabled: boolean;
  screenSharing: boolean;
  prioritySpeaker: boolean;
}

export interface RoomParticipant {
  userId: string;
  username: string;
  avatar: string | null;
  muted: boolean;
  video: boolean;
  screen: boolean;
}

export interface LiveStream {
  userId: string;
  username: string;
  channelId: string;
}

export interface VoiceFields {
  channelId: string | null;
  channelName: string | null;
  serverId: string | null;
  joined: boolean;
  listenOnly: boolean;
  peers: PeerRecord[];
  localStream: MediaStream | null;
  localScreenStream: MediaStream | null;
  muted: boolean;
  deafened: boolean;
  videoEnabled: boolean;
  screenSharing: boolean;
  error: string | null;
  roomParticipants: Record<string, RoomParticipant[]>;
  activePrioritySpeaker: string | null;
  activeStreams: Record<string, LiveStream>;
  pttMode: boolean;
  pttActive: boolean;
}

export interface VoiceState extends VoiceFields {
  initGlobalListeners: () => () => void;
  join: (channelId: string, serverId: string, camera?: boolean, password?: string, channelName?: string, listenOnly?: boolean) => Promise<void>;
  leave: () => void;
  toggleMute: () => void;
  toggleDeafen: () => void;
  toggleVideo: () => Promise<void>;
  shareScreen: () => Promise<void>;
  stopScreenShare: () => void;
  setNoiseSuppressionEnabled: (enabled: boolean) => Promise<void>;
  setPttMode: (on: boolean) => void;
  activatePtt: () => void;
  deactivatePtt: () => void;
  clearError: () => void;
}
