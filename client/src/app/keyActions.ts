import type { QueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { useUnreadStore } from '../core/notifications/unreadStore';
import { channelIdFromPath, serverIdFromPath } from '../core/preferences/layout';
import { messageKeys } from '../messaging';
import { serverKeys, type ServerDetail } from '../servers';
import { useVoiceStore } from '../voice';
import type { KeyEffect } from './globalKeys';
import { channelToOpen, serverToOpen } from './cycling';

interface Env {
  path: string;
  navigate: (path: string) => void;
  queryClient: QueryClient;
}

/** The shortcuts that act on stores and the cache, loaded the first time one is pressed. */
export function runKeyAction(effect: KeyEffect, { path, navigate, queryClient }: Env) {
  switch (effect) {
    case 'markAllRead':
      useUnreadStore.getState().markAllRead();
      void queryClient.invalidateQueries({ queryKey: messageKeys.userMentions() });
      toast.success('Tout marqué comme lu');
      return;
    case 'mute':
      return useVoiceStore.getState().toggleMute();
    case 'deafen':
      return useVoiceStore.getState().toggleDeafen();
    case 'nextServer':
    case 'prevServer': {
      const servers = queryClient.getQueryData<{ id: string }[]>(serverKeys.servers()) ?? [];
      const id = serverToOpen(servers, serverIdFromPath(path), effect === 'nextServer');
      if (id) navigate(`/servers/${id}`);
      return;
    }
    case 'nextChannel':
    case 'prevChannel': {
      const serverId = serverIdFromPath(path);
      if (!serverId) return;
      const detail = queryClient.getQueryData<ServerDetail>(serverKeys.server(serverId));
      const id = channelToOpen(detail?.channels ?? [], useUnreadStore.getState().counts, channelIdFromPath(path), effect === 'nextChannel');
      if (id) navigate(`/servers/${serverId}/channels/${id}`);
      return;
    }
  }
}
