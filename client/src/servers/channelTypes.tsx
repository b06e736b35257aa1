import { Hash, Megaphone, MessagesSquare, Radio, Video, Volume2, type LucideIcon } from 'lucide-react';
import type { ChannelType } from './types';

export interface ChannelTypeInfo {
  type: ChannelType;
  Icon: LucideIcon;
  label: string;
  description: string;
  color: string;
}

export const CHANNEL_TYPE_INFO: ChannelTypeInfo[] = [
  { type: 'text', Icon: Hash, label: 'Texte', description: 'Messages, images, GIFs, embeds...', color: 'var(--qn-muted, #949ba4)' },
  { type: 'announcement', Icon: Megaphone, label: 'Annonces', description: 'Partagez des nouvelles importantes.', color: '#f0b232' },
  { type: 'forum', Icon: MessagesSquare, label: 'Forum', description: 'Posts organisés avec tags et réponses.', color: '#23a559' },
  { type: 'voice', Icon: Volume2, label: 'Vocal', description: 'Chat vocal avec des membres.', color: '#5865f2' },
  { type: 'video', Icon: Video, label: 'Vidéo', description: "Appels vidéo et partage d'écran.", color: '#9b59b6' },
  { type: 'stage', Icon: Radio, label: 'Scène', description: 'Vocal pour événements (fonctionne comme un vocal standard).', color: '#eb459e' },
];

export const iconOf = (type: ChannelType): LucideIcon => CHANNEL_TYPE_INFO.find((t) => t.type === type)?.Icon ?? Hash;
