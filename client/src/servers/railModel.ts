export interface ServerFolder {
  name: string;
  color: string;
  serverIds: string[];
}

export type Folders = Record<string, ServerFolder>;

export const FOLDER_COLORS = ['#5865F2', '#57F287', '#FEE75C', '#EB459E', '#ED4245', '#FF7A00', '#00B8D9'];

export function newFolderId(now = Date.now(), random = Math.random): string {
  let s = '';
  for (let i = 0; i < 5; i++) s += Math.floor(random() * 36).toString(36);
  return `folder_${now}_${s}`;
}

export function newFolder(serverIds: string[], random = Math.random): ServerFolder {
  return { name: 'Nouveau dossier', color: FOLDER_COLORS[Math.floor(random() * FOLDER_COLORS.length)]!, serverIds };
}

export function readFolders(): Folders {
  try {
    const v: unknown = JSON.parse(localStorage.getItem('qn_server_folders') ?? '{}');
    if (!v || typeof v !== 'object' || Array.isArray(v)) return {};
    const out: Folders = {};
    for (const [id, f] of Object.entries(v as Record<string, Partial<ServerFolder>>)) {
      if (f && Array.isArray(f.serverIds)) out[id] = { name: String(f.name ?? 'Nouveau dossier'), color: String(f.color ?? FOLDER_COLORS[0]), serverIds: f.serverIds.map(String) };
    }
    return out;
  } catch {
    return {};
  }
}

export function writeFolders(folders: Folders) {
  try {
    localStorage.setItem('qn_server_folders', JSON.stringify(folders));
  } catch {
    /* ignored: the folders stay in memory */
  }
}

export function readOrder(): string[] {
  try {
    const v: unknown = JSON.parse(localStorage.getItem('qn_server_order') ?? '[]');
    return Array.isArray(v) ? v.map(String) : [];
  } catch {
    return [];
  }
}

export function writeOrder(ids: string[]) {
  try {
    localStorage.setItem('qn_server_order', JSON.stringify(ids));
  } catch {
    /* ignored */
  }
}

/** Rail order: saved ids first (those still listed), then the others in service order. */
export function orderServers<T extends { id: string }>(servers: T[], saved: string[]): T[] {
  if (saved.length === 0) return servers;
  const byId = new Map(servers.map((s) => [s.id, s]));
  const first = saved.filter((id, i) => byId.has(id) && saved.indexOf(id) === i).map((id) => byId.get(id)!);
  const seen = new Set(first.map((s) => s.id));
  return [...first, ...servers.filter((s) => !seen.has(s.id))];
}

export const folderedIds = (folders: Folders) => new Set(Object.values(folders).flatMap((f) => f.serverIds));

/** Ids after dropping `dragged` on zone `zone` of the displayed unfoldered list. */
export function dropOnZone(displayed: string[], dragged: string, zone: number): string[] {
  const rest = displayed.filter((id) => id !== dragged);
  rest.splice(Math.min(zone, rest.length), 0, dragged);
  return rest;
}

/** Removes the ids from every folder, dropping folders left empty. */
function withoutIds(folders: Folders, ids: string[]): Folders {
  const out: Folders = {};
  for (const [fid, f] of Object.entries(folders)) {
    const serverIds = f.serverIds.filter((id) => !ids.includes(id));
    if (serverIds.length) out[fid] = { ...f, serverIds };
  }
  return out;
}

/** Dropping a server on another's button: a new folder of the two. Returns null for a drop on itself. */
export function dropOnServer(folders: Folders, dragged: string, target: string, id: string, folder: ServerFolder): Folders | null {
  if (dragged === target) return null;
  return { ...withoutIds(folders, [dragged, target]), [id]: { ...folder, serverIds: [dragged, target] } };
}

export function addToFolder(folders: Folders, folderId: string, serverId: string): Folders {
  const f = folders[folderId];
  if (!f || f.serverIds.includes(serverId)) return folders;
  return { ...folders, [folderId]: { ...f, serverIds: [...f.serverIds, serverId] } };
}

/** Takes the server out of the first folder holding it; a folder left empty goes. */
export function removeFromFolder(folders: Folders, serverId: string): Folders {
  const fid = Object.keys(folders).find((k) => folders[k]!.serverIds.includes(serverId));
  if (!fid) return folders;
  const out = { ...folders };
  const rest = folders[fid]!.serverIds.filter((id) => id !== serverId);
  if (rest.length) out[fid] = { ...folders[fid]!, serverIds: rest };
  else delete out[fid];
  return out;
}

export const folderOf = (folders: Folders, serverId: string) => Object.keys(folders).find((k) => folders[k]!.serverIds.includes(serverId));

/** Direct-message unread total: everything minus the servers' share, never below 0. */
export function directUnread(total: number, perServer: number[]): number {
  return Math.max(0, total - perServer.reduce((a, b) => a + b, 0));
}
