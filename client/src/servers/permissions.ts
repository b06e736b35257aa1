/** Permission sets are held as bigint: JavaScript's bitwise operators truncate to 32 bits. */
export type PermissionSet = bigint;

export type PermissionGroupKey = 'admin' | 'members' | 'channels' | 'threads' | 'voice' | 'forum';

export interface PermissionInfo {
  key: string;
  bit: number;
  value: PermissionSet;
  label: string;
  description: string;
  group: PermissionGroupKey;
}

export interface PermissionGroup {
  key: PermissionGroupKey;
  label: string;
  color: string;
  /** first and last bit, inclusive */
  bits: [number, number];
}

export const PERMISSION_GROUPS: readonly PermissionGroup[] = [
  { key: 'admin', label: 'Administration', color: 'red', bits: [0, 8] },
  { key: 'members', label: 'Gestion des membres', color: 'orange', bits: [9, 17] },
  { key: 'channels', label: 'Salons texte', color: 'blue', bits: [18, 32] },
  { key: 'threads', label: 'Fils de discussion', color: 'purple', bits: [33, 37] },
  { key: 'voice', label: 'Vocal & Vidéo', color: 'green', bits: [38, 48] },
  { key: 'forum', label: 'Forums & Annonces', color: 'yellow', bits: [49, 52] },
];

const TABLE: [string, string, string][] = [
  ['ADMINISTRATOR', 'Administrateur', 'Toutes les permissions, bypass tous les overrides'],
  ['VIEW_AUDIT_LOG', "Voir le journal d'audit", 'Voir les actions de modération dans le journal'],
  ['MANAGE_SERVER', 'Gérer le serveur', "Modifier le nom, l'icône, la région"],
  ['VIEW_GUILD_INSIGHTS', 'Voir les statistiques', 'Accéder aux analytics du serveur'],
  ['MANAGE_WEBHOOKS', 'Gérer les webhooks', 'Créer, modifier, supprimer des webhooks'],
  ['MANAGE_EMOJIS', 'Gérer les emojis & stickers', 'Ajouter, modifier, supprimer des emojis custom'],
  ['MANAGE_BOTS', 'Gérer les bots', 'Ajouter et gérer les bots du serveur'],
  ['MANAGE_EVENTS', 'Gérer les événements', 'Créer, modifier, supprimer les événements'],
  ['CREATE_EVENTS', 'Créer des événements', 'Peut créer des événements sans les gérer'],
  ['CREATE_INVITE', 'Créer des invitations', "Créer des liens d'invitation vers le serveur"],
  ['CHANGE_NICKNAME', 'Changer son surnom', 'Peut modifier son propre surnom'],
  ['MANAGE_NICKNAMES', 'Gérer les surnoms', 'Modifier les surnoms des autres membres'],
  ['KICK_MEMBERS', 'Expulser des membres', 'Expulser des membres du serveur'],
  ['BAN_MEMBERS', 'Bannir des membres', 'Bannir définitivement des membres'],
  ['MODERATE_MEMBERS', 'Mettre en sourdine (timeout)', 'Mettre temporairement en sourdine des membres'],
  ['MANAGE_ROLES_BELOW', 'Gérer les rôles inférieurs', 'Attribuer/retirer des rôles inférieurs au sien'],
  ['MANAGE_ROLES', 'Gérer les rôles', 'Créer, modifier, supprimer des rôles'],
  ['VIEW_MEMBER_LIST', 'Voir la liste des membres', 'Accéder à la liste complète des membres'],
  ['VIEW_CHANNEL', 'Voir les salons', 'Voir les salons et leur historique'],
  ['MANAGE_CHANNELS', 'Gérer les salons', 'Créer, modifier, supprimer des salons'],
  ['SEND_MESSAGES', 'Envoyer des messages', 'Écrire des messages dans les salons texte'],
  ['SEND_TTS_MESSAGES', 'Envoyer des messages TTS', 'Utiliser /tts pour la synthèse vocale'],
  ['MANAGE_MESSAGES', 'Gérer les messages', 'Supprimer et épingler les messages des autres'],
  ['EMBED_LINKS', 'Intégrer des liens', 'Générer des aperçus de liens (embeds)'],
  ['ATTACH_FILES', 'Joindre des fichiers', 'Envoyer des fichiers et images'],
  ['READ_MESSAGE_HISTORY', "Lire l'historique", 'Voir les messages précédents dans un salon'],
  ['MENTION_EVERYONE', 'Mentionner @everyone', 'Mentionner @everyone, @here, et tous les rôles'],
  ['USE_EXTERNAL_EMOJIS', 'Emojis externes', 'Utiliser des emojis de serveurs externes'],
  ['USE_EXTERNAL_STICKERS', 'Stickers externes', 'Utiliser des stickers de serveurs externes'],
  ['ADD_REACTIONS', 'Ajouter des réactions', 'Réagir aux messages avec des emojis'],
  ['USE_SLASH_COMMANDS', 'Utiliser les slash commands', 'Utiliser les commandes / des bots'],
  ['USE_APPLICATION_CMDS', "Commandes d'application", 'Utiliser les interactions des applications'],
  ['MANAGE_PINS', 'Gérer les messages épinglés', 'Épingler et désépingler des messages'],
  ['CREATE_PUBLIC_THREADS', 'Créer des fils publics', 'Créer des fils de discussion publics'],
  ['CREATE_PRIVATE_THREADS', 'Créer des fils privés', 'Créer des fils de discussion privés'],
  ['SEND_IN_THREADS', 'Envoyer dans les fils', 'Envoyer des messages dans les fils'],
  ['MANAGE_THREADS', 'Gérer les fils', 'Archiver, supprimer et gérer les fils'],
  ['USE_THREADS', 'Voir les fils', 'Accéder aux fils de discussion'],
  ['CONNECT_VOICE', 'Rejoindre la voix', 'Accéder aux canaux vocaux'],
  ['SPEAK', 'Parler', 'Parler dans les canaux vocaux'],
  ['STREAM', "Partager l'écran / Go Live", 'Partager son écran ou la caméra'],
  ['USE_VAD', "Détection d'activité vocale", 'Parler sans maintenir un bouton (VAD)'],
  ['PRIORITY_SPEAKER', 'Orateur prioritaire', 'Voix amplifiée, autres atténuées'],
  ['MUTE_MEMBERS_VOICE', 'Rendre muet (voix)', 'Couper le micro des autres en vocal'],
  ['DEAFEN_MEMBERS_VOICE', 'Rendre sourd (voix)', 'Couper le son des autres en vocal'],
  ['MOVE_MEMBERS', 'Déplacer des membres', 'Déplacer des membres entre salons vocaux'],
  ['USE_SOUNDBOARD', 'Utiliser le soundboard', 'Jouer des sons depuis le soundboard'],
  ['USE_EMBEDDED_ACTIVITIES', 'Activités intégrées', 'Jouer à des jeux ou utiliser des apps vocales'],
  ['REQUEST_TO_SPEAK', 'Demander la parole (Stage)', 'Demander la parole dans les canaux Stage'],
  ['CREATE_POSTS', 'Créer des posts de forum', 'Créer des posts dans les salons forum'],
  ['MANAGE_POSTS', 'Gérer les posts de forum', 'Modifier et supprimer les posts des autres'],
  ['SEND_ANNOUNCEMENTS', 'Envoyer des annonces', "Envoyer des messages dans les salons d'annonces"],
  ['FOLLOW_CHANNELS', 'Suivre des salons', 'Abonner des salons à des flux d\'annonces'],
];

const groupOfBit = (bit: number): PermissionGroupKey =>
  PERMISSION_GROUPS.find((g) => bit >= g.bits[0] && bit <= g.bits[1])!.key;

/** The 53 permissions in display order, which is also bit order. */
export const PERMISSIONS: readonly PermissionInfo[] = TABLE.map(([key, label, description], bit) => ({
  key,
  bit,
  value: 1n << BigInt(bit),
  label,
  description,
  group: groupOfBit(bit),
}));

export const PERMISSION_COUNT = PERMISSIONS.length;
export const ALL_PERMISSIONS: PermissionSet = (1n << 53n) - 1n;

/** Bit value of each permission by key. */
export const Permission = Object.fromEntries(PERMISSIONS.map((p) => [p.key, p.value])) as Record<string, PermissionSet>;

/** The permissions offered by the channel override editor, in its order and with its shorter labels. */
export const CHANNEL_PERMISSIONS: readonly { key: string; bit: number; value: PermissionSet; label: string }[] = (
  [
    ['VIEW_CHANNEL', 'Voir le salon'],
    ['SEND_MESSAGES', 'Envoyer des messages'],
    ['READ_MESSAGE_HISTORY', "Lire l'historique"],
    ['MANAGE_MESSAGES', 'Gérer les messages'],
    ['ATTACH_FILES', 'Joindre des fichiers'],
    ['ADD_REACTIONS', 'Ajouter des réactions'],
    ['EMBED_LINKS', 'Intégrer des liens'],
    ['MENTION_EVERYONE', 'Mentionner @everyone'],
    ['USE_SLASH_COMMANDS', 'Slash commands'],
    ['SEND_TTS_MESSAGES', 'Messages TTS'],
    ['MANAGE_THREADS', 'Gérer les fils'],
    ['CREATE_PUBLIC_THREADS', 'Créer fils publics'],
    ['CONNECT_VOICE', 'Rejoindre la voix'],
    ['SPEAK', 'Parler'],
    ['STREAM', "Partager l'écran"],
    ['MUTE_MEMBERS_VOICE', 'Rendre muet'],
    ['DEAFEN_MEMBERS_VOICE', 'Rendre sourd'],
    ['MOVE_MEMBERS', 'Déplacer des membres'],
    ['PRIORITY_SPEAKER', 'Orateur prioritaire'],
  ] as const
).map(([key, label]) => {
  const p = PERMISSIONS.find((x) => x.key === key)!;
  return { key, bit: p.bit, value: p.value, label };
});

/**
 * Reads a set from the wire: an integer number or a string of digits.
 * Anything else (negative, fractional, unsafe number, other text) is refused with null.
 */
export function parsePermissions(input: unknown): PermissionSet | null {
  if (typeof input === 'bigint') return input >= 0n ? input & ALL_PERMISSIONS : null;
  if (typeof input === 'number') return Number.isSafeInteger(input) && input >= 0 ? BigInt(input) : null;
  if (typeof input === 'string' && /^\s*\d+\s*$/.test(input)) return BigInt(input.trim()) & ALL_PERMISSIONS;
  return null;
}

/** As `parsePermissions`, with an unreadable value granting nothing. */
export function toPermissionSet(input: unknown): PermissionSet {
  return parsePermissions(input) ?? 0n;
}

/** The JSON number sent to the service; exact because every set is below 2^53. */
export function toWire(set: PermissionSet): number {
  return Number(set & ALL_PERMISSIONS);
}

const valueOf = (bit: number) => 1n << BigInt(bit);

export function hasPermission(set: PermissionSet, bit: number): boolean {
  return (set & valueOf(bit)) !== 0n;
}

export function togglePermission(set: PermissionSet, bit: number): PermissionSet {
  return hasPermission(set, bit) ? set - valueOf(bit) : set + valueOf(bit);
}

function groupBits(key: PermissionGroupKey): number[] {
  const g = PERMISSION_GROUPS.find((x) => x.key === key);
  if (!g) throw new Error(`unknown permission group ${key}`);
  const out: number[] = [];
  for (let b = g.bits[0]; b <= g.bits[1]; b++) out.push(b);
  return out;
}

/** "Tout": every permission of the group; other groups are untouched. */
export function grantGroup(set: PermissionSet, key: PermissionGroupKey): PermissionSet {
  return groupBits(key).reduce((s, b) => (hasPermission(s, b) ? s : s + valueOf(b)), set);
}

/** "Aucun": no permission of the group; other groups are untouched. */
export function revokeGroup(set: PermissionSet, key: PermissionGroupKey): PermissionSet {
  return groupBits(key).reduce((s, b) => (hasPermission(s, b) ? s - valueOf(b) : s), set);
}

export function countPermissions(set: PermissionSet): number {
  return PERMISSIONS.filter((p) => hasPermission(set, p.bit)).length;
}

export const permissionCountLabel = (set: PermissionSet) => `${countPermissions(set)}/${PERMISSION_COUNT} permissions`;

export interface RoleLike {
  id: string | number;
  permissions: unknown;
  is_everyone?: boolean;
}

export interface ServerGateInput {
  server: { owner_id: string | number | null | undefined } | null | undefined;
  roles: RoleLike[] | null | undefined;
  my_role_ids: (string | number)[] | null | undefined;
}

const BIT = {
  ADMINISTRATOR: 0,
  MANAGE_CHANNELS: 19,
  MANAGE_MESSAGES: 22,
} as const;

const owns = (detail: ServerGateInput, userId: string | number | null | undefined) =>
  userId != null && detail.server?.owner_id != null && String(detail.server.owner_id) === String(userId);

/** Owner, or one of my roles grants administrator or manage-channels. Only roles in `my_role_ids` count. */
export function isOwnerOrAdmin(detail: ServerGateInput | null | undefined, userId: string | number | null | undefined): boolean {
  if (!detail) return false;
  if (owns(detail, userId)) return true;
  const mine = new Set((detail.my_role_ids ?? []).map(String));
  return (detail.roles ?? []).some((r) => {
    if (!mine.has(String(r.id))) return false;
    const set = toPermissionSet(r.permissions);
    return hasPermission(set, BIT.ADMINISTRATOR) || hasPermission(set, BIT.MANAGE_CHANNELS);
  });
}

export interface ChannelGates {
  canPost: boolean;
  canManageMessages: boolean;
  canManageChannels: boolean;
}

/** Gates of a channel view: my roles plus the @everyone role. */
export function channelGates(detail: ServerGateInput | null | undefined, userId: string | number | null | undefined): ChannelGates {
  if (!detail) return { canPost: false, canManageMessages: false, canManageChannels: false };
  const mine = new Set((detail.my_role_ids ?? []).map(String));
  let union = 0n;
  for (const r of detail.roles ?? []) if (r.is_everyone || mine.has(String(r.id))) union |= toPermissionSet(r.permissions);
  const admin = owns(detail, userId) || hasPermission(union, BIT.ADMINISTRATOR);
  const manageMessages = admin || hasPermission(union, BIT.MANAGE_MESSAGES);
  return { canPost: manageMessages, canManageMessages: manageMessages, canManageChannels: admin || hasPermission(union, BIT.MANAGE_CHANNELS) };
}
