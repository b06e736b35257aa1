import { simplifyNotificationText } from '../../core/notifications/notificationText';
import type { RecentChannel } from '../../core/preferences/recentChannels';
import type { QuickSearchResult } from './quickSearch';

export type PaletteRun = { go: string } | { event: string; close?: boolean } | { markAllRead: true };

export interface PaletteItem {
  id: string;
  category: string;
  label: string;
  sublabel?: string;
  online?: boolean;
  run: PaletteRun;
}

// The key is matched too, so the English word finds an action ("set" → Paramètres).
const ACTIONS: { key: string; label: string; run: PaletteRun; wide?: boolean }[] = [
  { key: 'settings', label: 'Paramètres', run: { go: '/settings' } },
  { key: 'new-dm', label: 'Nouveau message direct', run: { go: '/friends' } },
  { key: 'friends', label: 'Amis', run: { go: '/friends' } },
  { key: 'saved', label: 'Messages sauvegardés', run: { go: '/saved' } },
  { key: 'discover', label: 'Découvrir des serveurs', run: { go: '/discovery' } },
  { key: 'create-server', label: 'Créer un serveur', run: { event: 'quillnest:create-server', close: true } },
  { key: 'mark-read', label: 'Tout marquer comme lu', run: { markAllRead: true } },
  { key: 'split', label: 'Vue en split (canal courant)', run: { event: 'quillnest:toggle-split' }, wide: true },
  { key: 'shortcuts', label: 'Raccourcis clavier', run: { event: 'quillnest:open-shortcuts' } },
];

export function excerpt(content: string): string {
  const plain = simplifyNotificationText(content);
  return plain.length > 60 ? `${plain.slice(0, 60)}…` : plain;
}

interface Input {
  text: string;
  servers: readonly { id: string; name: string }[];
  recent: readonly RecentChannel[];
  found: QuickSearchResult | undefined;
  narrow: boolean;
}

/** Every palette entry for a (debounced) text, in display order. */
export function paletteItems({ text, servers, recent, found, narrow }: Input): PaletteItem[] {
  const q = text.toLowerCase();
  const long = text.length >= 2;
  const items: PaletteItem[] = [];
  if (long)
    for (const s of servers.filter((s) => s.name.toLowerCase().includes(q)).slice(0, 5))
      items.push({ id: `srv-${s.id}`, category: 'Serveurs', label: s.name, run: { go: `/servers/${s.id}` } });
  if (!text)
    for (const c of recent)
      items.push({
        id: `recent-${c.id}`,
        category: 'Canaux récents',
        label: `#${c.name}`,
        sublabel: c.serverName,
        run: { go: `/servers/${c.serverId}/channels/${c.id}` },
      });
  if (long && found) {
    for (const c of found.channels)
      items.push({ id: `ch-${c.id}`, category: 'Canaux', label: `#${c.name}`, sublabel: c.server_name, run: { go: `/servers/${c.server_id}/channels/${c.id}` } });
    for (const u of found.users) {
      const online = u.status === 'online';
      items.push({ id: `user-${u.id}`, category: 'Membres', label: `@${u.username}`, sublabel: online ? 'En ligne' : 'Hors ligne', online, run: { go: `/users/${u.id}` } });
    }
    for (const m of found.messages.slice(0, 3))
      items.push({
        id: `msg-${m.id}`,
        category: 'Messages',
        label: excerpt(m.content),
        sublabel: `par @${m.author_username}`,
        run: { go: `/servers/${m.server_id}/channels/${m.channel_id}?highlight=${m.id}` },
      });
  }
  ACTIONS.forEach((a) => {
    if (a.wide && narrow) return;
    if (text && !a.label.toLowerCase().includes(q) && !a.key.includes(q)) return;
    items.push({ id: `action-${a.key}`, category: 'Actions', label: a.label, run: a.run });
  });
  return items;
}

/** Categories in order of first appearance, each with its items and their overall index. */
export function grouped(items: readonly PaletteItem[]): { category: string; entries: { item: PaletteItem; index: number }[] }[] {
  const groups: { category: string; entries: { item: PaletteItem; index: number }[] }[] = [];
  items.forEach((item, index) => {
    let g = groups.find((x) => x.category === item.category);
    if (!g) groups.push((g = { category: item.category, entries: [] }));
    g.entries.push({ item, index });
  });
  return groups;
}
