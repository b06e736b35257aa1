import { useState } from 'react';
import { useNavigate } from 'react-router';
import { useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import client, { errorText } from '../../core/session/client';
import type { FeedItem, PanelItem, PublicServer } from './discoveryModel';

const asList = <T,>(data: unknown): T[] => (Array.isArray(data) ? (data as T[]) : []);

export const discoveryKeys = {
  explore: () => ['explore'] as const,
  discover: (category: string) => ['servers', 'discover', category] as const,
  mutual: (userId: string) => ['mutual-servers', userId] as const,
  feed: () => ['activity-feed'] as const,
  panel: () => ['activity-feed-panel'] as const,
  adminStats: () => ['admin-stats'] as const,
};

export interface MutualServer {
  id: string;
  name: string;
  icon?: string | null;
  member_role_names?: string[] | null;
}

export interface AdminStats {
  total_users?: number;
  total_messages?: number;
  messages_today?: number;
  total_servers?: number;
  total_channels?: number;
  messages_per_day?: { day: string; count: number }[];
  top_servers?: { name: string; messages: number }[];
}

export const discoveryCalls = {
  explore: async (category?: string) =>
    asList<PublicServer>((await client.get('/explore', { params: category && category !== 'all' ? { category } : undefined })).data),
  mutual: async (userId: string) => asList<MutualServer>((await client.get(`/users/${encodeURIComponent(userId)}/mutual-servers`)).data),
  feedPage: async (offset: number) => asList<FeedItem>((await client.get('/activity-feed', { params: { offset, limit: 20 } })).data),
  panel: async () => asList<PanelItem>((await client.get('/activity-feed', { params: { limit: 50 } })).data),
  adminStats: async () => (await client.get<AdminStats>('/admin/stats')).data,
  join: async (code: string) => (await client.post<{ id?: string; name?: string }>(`/servers/join/${encodeURIComponent(code)}`)).data,
};

/** Joins by invite code; `joining` is the server being joined. */
export function useJoinServer(fallbackName: string | null) {
  const qc = useQueryClient();
  const navigate = useNavigate();
  const [joining, setJoining] = useState<string | null>(null);
  const join = async (server: PublicServer) => {
    if (!server.invite_code || joining) return;
    setJoining(server.id);
    try {
      const data = await discoveryCalls.join(server.invite_code);
      // serverKeys.servers(), written out: importing the servers feature from here moves its key modules into
      // the first load.
      void qc.invalidateQueries({ queryKey: ['servers'] });
      toast.success(`Vous avez rejoint ${data?.name ?? fallbackName ?? server.name} !`);
      if (data?.id) navigate(`/servers/${data.id}`);
    } catch (err) {
      toast.error(errorText(err, 'Impossible de rejoindre'));
    } finally {
      setJoining(null);
    }
  };
  return { joining, join };
}
