import client from '../../core/session/client';

export interface ServerSticker {
  id: string;
  name: string;
  url: string;
}

export const MAX_SERVER_STICKERS = 60;
export const MAX_STICKER_NAME = 50;
export const STICKER_TYPES = ['image/png', 'image/webp', 'image/gif'];

export const stickerKeys = {
  server: (serverId: string) => ['server_stickers', serverId] as const,
};

export async function fetchServerStickers(serverId: string): Promise<ServerSticker[]> {
  const { data } = await client.get<unknown>(`/servers/${encodeURIComponent(serverId)}/stickers`);
  return Array.isArray(data) ? (data as ServerSticker[]) : [];
}

export async function addServerSticker(serverId: string, name: string, file: File): Promise<ServerSticker> {
  const form = new FormData();
  form.append('name', name);
  form.append('file', file);
  return (await client.post<ServerSticker>(`/servers/${encodeURIComponent(serverId)}/stickers`, form)).data;
}
