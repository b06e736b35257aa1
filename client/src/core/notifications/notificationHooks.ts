import type { QueryClient } from '@tanstack/react-query';

/**
 * Effects of global events that belong to the notification and call features. Those features install
 * their functions here; until one is installed the event's other effects still happen and this one is skipped.
 */
export interface NotificationHooks {
  /** mention notification or plain message sound for a channel message */
  channelMessage?: (message: Record<string, unknown>, serverId: string | undefined, focusMode: boolean) => void;
  /** system or in-app notification for a direct or group message */
  directMessage?: (kind: 'dm' | 'group', conversationId: string, message: Record<string, unknown>, focusMode: boolean) => void;
  /** voice join/leave sound */
  voiceSound?: (kind: 'join' | 'leave') => void;
  /** start ringing for the recorded incoming call */
  ring?: () => void;
}

export const notificationHooks: NotificationHooks = {};

/** What notification decisions need to know from features; a feature installs its answer at start-up. */
export interface NotificationSources {
  /** the user muted this direct or group conversation; a promise when the answer must be fetched first */
  conversationMuted?: (queryClient: QueryClient, conversationId: string) => boolean | Promise<boolean>;
  /** a mention arrived: the mentions list is stale */
  mentionsChanged?: (queryClient: QueryClient) => void;
}

export const notificationSources: NotificationSources = {};
