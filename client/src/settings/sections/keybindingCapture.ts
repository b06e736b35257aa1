/** Key-binding capture: turns key presses into a combination text, saved once every key is up. */

export interface Binding {
  action: string;
  label: string;
  default: string;
}

export const KEYBINDING_ACTIONS: readonly Binding[] = [
  { action: 'toggle_mute', label: 'Activer/désactiver le micro', default: 'Ctrl+M' },
  { action: 'toggle_deafen', label: 'Activer/désactiver le casque', default: 'Ctrl+D' },
  { action: 'push_to_talk', label: 'Push-to-Talk', default: 'Alt' },
  { action: 'toggle_screen_share', label: "Partager l'écran", default: 'Ctrl+Alt+S' },
  { action: 'focus_chat', label: 'Focus sur le chat', default: 'Ctrl+L' },
  { action: 'search', label: 'Recherche globale', default: 'Ctrl+K' },
  { action: 'next_unread', label: 'Canal non-lu suivant', default: 'Alt+ArrowDown' },
  { action: 'prev_unread', label: 'Canal non-lu précédent', default: 'Alt+ArrowUp' },
  { action: 'close_modal', label: 'Fermer la fenêtre', default: 'Escape' },
  { action: 'toggle_emoji', label: "Sélecteur d'emojis", default: 'Ctrl+E' },
  { action: 'upload_file', label: 'Uploader un fichier', default: 'Ctrl+U' },
  { action: 'toggle_sidebar', label: 'Afficher/masquer membres', default: 'Ctrl+Alt+M' },
  { action: 'reply', label: 'Répondre au dernier message', default: 'R' },
  { action: 'edit_last', label: 'Modifier le dernier message', default: 'ArrowUp' },
  { action: 'mark_all_read', label: 'Tout marquer comme lu', default: 'Ctrl+Shift+A' },
  { action: 'open_settings', label: 'Ouvrir les paramètres', default: 'Ctrl+,' },
  { action: 'hand_raise', label: 'Lever/baisser la main', default: 'Ctrl+Space' },
  { action: 'toggle_camera', label: 'Activer/désactiver la caméra', default: 'Ctrl+Shift+C' },
];

export interface KeyPress {
  key: string;
  /** the physical key, to pair a release with its press; falls back to `key` */
  code?: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

const MODIFIER_KEYS = new Set(['Control', 'Alt', 'AltGraph', 'Shift', 'Meta', 'OS']);

/** "Ctrl", "Alt", "Shift", "Meta" as held, then the key unless it is a modifier, joined with "+". */
export function comboFromKey(e: KeyPress): string {
  const parts: string[] = [];
  if (e.ctrlKey || e.key === 'Control') parts.push('Ctrl');
  if (e.altKey || e.key === 'Alt') parts.push('Alt');
  if (e.shiftKey || e.key === 'Shift') parts.push('Shift');
  if (e.metaKey || e.key === 'Meta') parts.push('Meta');
  if (!MODIFIER_KEYS.has(e.key)) {
    // The space bar's key is a blank: name it as the defaults do.
    if (e.key === ' ') parts.push('Space');
    else parts.push(e.key.length === 1 ? e.key.toUpperCase() : e.key);
  }
  return parts.join('+');
}

export interface CaptureState {
  /** keys pressed and not yet released */
  held: string[];
  /** the combination of the latest press */
  combo: string | null;
}

export const IDLE_CAPTURE: CaptureState = { held: [], combo: null };

export type CaptureEffect = { kind: 'none' } | { kind: 'cancel' } | { kind: 'save'; combo: string };

const keyId = (e: KeyPress) => e.code || e.key;

/** One press or release during capture: the new state and what to do. */
export function captureStep(state: CaptureState, type: 'down' | 'up', e: KeyPress): { state: CaptureState; effect: CaptureEffect } {
  if (type === 'down') {
    const combo = comboFromKey(e);
    if (combo === 'Escape') return { state: IDLE_CAPTURE, effect: { kind: 'cancel' } };
    const id = keyId(e);
    const held = state.held.includes(id) ? state.held : [...state.held, id];
    return { state: { held, combo }, effect: { kind: 'none' } };
  }
  const id = keyId(e);
  // A release whose press came before the capture began says nothing.
  if (!state.held.includes(id)) return { state, effect: { kind: 'none' } };
  const held = state.held.filter((k) => k !== id);
  if (held.length > 0 || !state.combo) return { state: { ...state, held }, effect: { kind: 'none' } };
  return { state: IDLE_CAPTURE, effect: { kind: 'save', combo: state.combo } };
}

/** What a row shows: the stored combination, else the default, else a dash. */
export function shownCombo(stored: string | undefined, fallback: string | undefined): string {
  return stored || fallback || '—';
}
