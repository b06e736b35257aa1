/** The settings page's sections, their routing and search: pure, so the page and the tests share them. */

export type SectionId =
  | 'account'
  | 'profile'
  | 'connected'
  | 'appearance'
  | 'text_display'
  | 'notifications'
  | 'notifications_email'
  | 'keybindings'
  | 'language'
  | 'audio'
  | 'video'
  | 'privacy'
  | 'security'
  | 'sessions'
  | 'login_history'
  | 'accessibility'
  | 'streamer'
  | 'advanced'
  | 'stats';

export interface SectionInfo {
  id: SectionId;
  label: string;
  /** shown before the first section of a group */
  group?: string;
  keywords: string;
}

export const SECTIONS: readonly SectionInfo[] = [
  { id: 'account', label: 'Mon compte', group: 'Compte', keywords: 'email mot de passe pseudo nom utilisateur supprimer compte' },
  { id: 'profile', label: 'Profil utilisateur', keywords: 'avatar photo bannière bio à propos couleur' },
  { id: 'connected', label: 'Comptes connectés', keywords: 'github google spotify comptes liés oauth liaison' },
  { id: 'appearance', label: 'Apparence', group: 'Application', keywords: 'thème sombre clair couleur accent apparence fond' },
  { id: 'text_display', label: 'Texte & Affichage', keywords: 'taille police texte compact horodatage heure aperçus liens emoji markdown' },
  { id: 'notifications', label: 'Notifications', keywords: 'sons push mentions badge notification silencieux' },
  { id: 'notifications_email', label: 'Emails', keywords: 'email courriel résumé newsletter' },
  { id: 'keybindings', label: 'Raccourcis clavier', keywords: 'raccourcis clavier touches combinaisons' },
  { id: 'language', label: 'Langue & Région', keywords: 'langue français fuseau horaire format date heure région' },
  { id: 'audio', label: 'Audio', group: 'Voix & Vidéo', keywords: 'micro microphone casque entrée sortie volume bruit écho' },
  { id: 'video', label: 'Vidéo', keywords: 'caméra webcam qualité résolution arrière-plan' },
  { id: 'privacy', label: 'Vie privée', group: 'Confidentialité', keywords: 'vie privée dm messages privés amis qui peut confidentialité lecture' },
  { id: 'security', label: 'Sécurité', keywords: 'mot de passe 2fa a2f double authentification totp code' },
  { id: 'sessions', label: 'Sessions', keywords: 'appareils connectés déconnexion à distance' },
  { id: 'login_history', label: 'Connexions', keywords: 'historique connexions ip localisation appareil' },
  { id: 'accessibility', label: 'Accessibilité', keywords: 'contraste animations réduites mouvement lecteur écran daltonien' },
  { id: 'streamer', label: 'Mode Streamer', keywords: 'stream masquer informations sensibles obs' },
  { id: 'advanced', label: 'Avancé', group: 'Avancé', keywords: 'développeur debug cache données expérimental' },
  { id: 'stats', label: 'Statistiques', keywords: 'statistiques messages activité graphiques' },
];

export const DEFAULT_SECTION: SectionId = 'account';

/** The section a `?section=` value opens: any value naming no section opens the account. */
export function sectionFromQuery(value: string | null): SectionId {
  return SECTIONS.find((s) => s.id === value)?.id ?? DEFAULT_SECTION;
}

/** Lower case without accents, so "securite" meets "Sécurité". */
export function normalise(text: string): string {
  return text.toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '');
}

/** The sections whose label or keywords contain the query; a blank query keeps them all. */
export function searchSections(query: string): SectionInfo[] {
  const q = normalise(query.trim());
  if (!q) return [...SECTIONS];
  return SECTIONS.filter((s) => normalise(`${s.label} ${s.keywords}`).includes(q));
}

/** The text shown when nothing matches; the spaces inside the guillemets do not break. */
export function noMatchText(query: string): string {
  return `Aucun réglage pour «\u00a0${query.trim()}\u00a0»`;
}

/** Elements that take Escape for themselves while they are open in the page. */
export const ESCAPE_LAYERS = '[role="dialog"], [role="alertdialog"], [role="menu"], [data-key-capture]';

export type EscapeAction = 'none' | 'clear-search' | 'back';

/** What Escape does: an open layer closes itself first, then a focused non-empty search is cleared, else back. */
export function escapeAction(state: { layerOpen: boolean; searchFocused: boolean; query: string }): EscapeAction {
  if (state.layerOpen) return 'none';
  if (state.searchFocused && state.query !== '') return 'clear-search';
  return 'back';
}
