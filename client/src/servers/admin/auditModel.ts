export interface AuditEntry {
  id: string;
  action: string;
  username?: string | null;
  target_name?: string | null;
  details?: Record<string, unknown> | null;
  created_at: string;
}

/** Every action the log knows: the settings dialog's label, and the admin panel's sentence where it has one. */
export const AUDIT_ACTIONS: { action: string; label: string; sentence?: string }[] = [
  { action: 'MEMBER_JOIN', label: 'Membre rejoint', sentence: 'a rejoint le serveur' },
  { action: 'MEMBER_LEAVE', label: 'Membre parti', sentence: 'a quitté le serveur' },
  { action: 'MEMBER_KICK', label: 'Membre expulsé', sentence: 'a expulsé un membre' },
  { action: 'MEMBER_BAN', label: 'Membre banni', sentence: 'a banni un membre' },
  { action: 'MEMBER_UNBAN', label: 'Membre débanni', sentence: 'a débanni un membre' },
  { action: 'CHANNEL_CREATE', label: 'Canal créé', sentence: 'a créé un canal' },
  { action: 'CHANNEL_DELETE', label: 'Canal supprimé', sentence: 'a supprimé un canal' },
  { action: 'ROLE_CREATE', label: 'Rôle créé', sentence: 'a créé un rôle' },
  { action: 'ROLE_UPDATE', label: 'Rôle modifié', sentence: 'a modifié un rôle' },
  { action: 'ROLE_DELETE', label: 'Rôle supprimé', sentence: 'a supprimé un rôle' },
  { action: 'MESSAGE_DELETE', label: 'Message supprimé', sentence: 'a supprimé un message' },
  // pins have no sentence: the panel shows their action text
  { action: 'MESSAGE_PIN', label: 'Message épinglé' },
  { action: 'MESSAGE_UNPIN', label: 'Message désépinglé' },
  { action: 'SERVER_UPDATE', label: 'Serveur modifié', sentence: 'a modifié le serveur' },
];

const byAction = new Map(AUDIT_ACTIONS.map((a) => [a.action, a]));

/** The settings dialog's label: exact action only, else the action text itself. */
export function actionLabel(action: string): string {
  return byAction.get(action)?.label ?? action;
}

/** The admin panel's sentence, in either case; else the action text, "Inconnu" when there is none. */
export function actionSentence(action: string): string {
  return byAction.get(action.toUpperCase())?.sentence ?? (action || 'Inconnu');
}

/** "à l'instant", "il y a 5 min", "il y a 3 h", "il y a 2 j" (whole units, rounded down). */
export function auditAge(createdAt: string, now: number): string {
  const t = Date.parse(createdAt);
  if (Number.isNaN(t)) return '';
  const s = Math.floor((now - t) / 1000);
  if (s < 60) return "à l'instant";
  if (s < 3600) return `il y a ${Math.floor(s / 60)} min`;
  if (s < 86400) return `il y a ${Math.floor(s / 3600)} h`;
  return `il y a ${Math.floor(s / 86400)} j`;
}

/** Up to the first three details as "name: value", joined by " · ". */
export function detailsLine(details: AuditEntry['details']): string {
  if (!details || typeof details !== 'object') return '';
  return Object.entries(details)
    .slice(0, 3)
    .map(([k, v]) => `${k}: ${typeof v === 'object' && v !== null ? JSON.stringify(v) : String(v)}`)
    .join(' · ');
}

export const actorName = (e: AuditEntry) => e.username || 'Utilisateur inconnu';

/** The admin panel's action filters. */
export const PANEL_FILTERS: [string, string][] = [
  ['MEMBER_KICK', 'Expulsions'],
  ['MEMBER_BAN', 'Bans'],
  ['MEMBER_UNBAN', 'Débans'],
  ['CHANNEL_CREATE', 'Créations de canal'],
  ['CHANNEL_DELETE', 'Suppressions de canal'],
  ['ROLE_CREATE', 'Créations de rôle'],
  ['ROLE_DELETE', 'Suppressions de rôle'],
  ['ROLE_UPDATE', 'Modifications de rôle'],
  ['MESSAGE_DELETE', 'Suppressions de messages'],
  ['SERVER_UPDATE', 'Modifications serveur'],
];

export const AUDIT_PAGE = 50;

/** The settings dialog's list: as received, on the exact action. */
export function dialogEntries(entries: AuditEntry[], action: string): AuditEntry[] {
  return action === 'all' ? entries : entries.filter((e) => e.action === action);
}

/** The admin panel's list: reversed, then the action filter (any case) and the actor filter (part of the name, any case). */
export function panelEntries(entries: AuditEntry[], action: string, user: string): AuditEntry[] {
  const who = user.trim().toLowerCase();
  return [...entries]
    .reverse()
    .filter((e) => action === 'all' || e.action.toUpperCase() === action)
    .filter((e) => !who || (e.username ?? '').toLowerCase().includes(who));
}

export const foundLine = (n: number) => `${n} ${n === 1 ? 'entrée trouvée' : 'entrées trouvées'}`;

/** The first `pages` pages of a list, and the label of the button showing the next one (null when all are shown). */
export function auditPage(entries: AuditEntry[], pages: number): { shown: AuditEntry[]; more: string | null } {
  const shown = entries.slice(0, pages * AUDIT_PAGE);
  const left = entries.length - shown.length;
  return { shown, more: left > 0 ? `Charger plus (${left} restant${left === 1 ? '' : 's'})` : null };
}
