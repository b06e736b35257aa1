import { X } from 'lucide-react';
import './keyboard.css';

const GROUPS: [string, [string[], string][]][] = [
  [
    'Navigation',
    [
      [['Ctrl', 'K'], 'Palette de commandes'],
      [['Ctrl', 'Shift', 'K'], 'Quick Switcher (canaux, DMs)'],
      [['Ctrl', '/'], 'Raccourcis clavier'],
      [['Ctrl', ','], 'Paramètres'],
      [['Escape'], 'Fermer / Annuler'],
    ],
  ],
  [
    'Messages',
    [
      [['a–z'], 'Écrire directement (focus le composer)'],
      [['↑'], 'Modifier le dernier message'],
      [['Ctrl', 'Enter'], 'Envoyer le message'],
      [['Shift', 'Enter'], 'Saut de ligne'],
      [['PgUp / PgDn'], "Défiler d'un écran"],
      [['Home / End'], 'Haut / bas de la conversation'],
    ],
  ],
  [
    'Canaux',
    [
      [['Alt', '↑'], 'Canal non-lu précédent'],
      [['Alt', '↓'], 'Canal non-lu suivant'],
      [['Ctrl', 'Alt', '↑'], 'Serveur précédent'],
      [['Ctrl', 'Alt', '↓'], 'Serveur suivant'],
      [['Ctrl', 'Shift', 'A'], 'Marquer tout comme lu'],
      [['Ctrl', 'Shift', 'S'], 'Vue en split'],
      [['Ctrl', 'F'], 'Rechercher dans le canal'],
    ],
  ],
  [
    'Vocal',
    [
      [['P'], 'Push-to-Talk (maintenir)'],
      [['Espace'], 'Push-to-Talk (maintenir)'],
      [['V'], 'Toggle caméra'],
      [['S'], 'Screen share / Go Live'],
      [['Ctrl', 'Shift', 'M'], 'Couper / Réactiver le micro'],
      [['Ctrl', 'Shift', 'D'], 'Couper / Réactiver le son'],
    ],
  ],
  [
    'Formatage messages',
    [
      [['Ctrl', 'B'], 'Gras (**texte**)'],
      [['Ctrl', 'I'], 'Italique (*texte*)'],
      [['Ctrl', 'U'], 'Souligné (__texte__)'],
      [['Ctrl', 'Shift', 'X'], 'Barré (~~texte~~)'],
      [['Ctrl', 'K'], 'Insérer un lien (dans le composer)'],
    ],
  ],
  ['Interface', [[['?'], 'Raccourcis clavier (ce modal)']]],
];

export default function KeyboardShortcutsModal({ onClose }: { onClose: () => void }) {
  return (
    <div className="qn-kb-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="qn-kb-box qn-kb-wide" role="dialog" aria-modal="true" aria-label="Raccourcis clavier">
        <div className="qn-kb-title">
          <h2>Raccourcis clavier</h2>
          <button type="button" className="qn-kb-link" aria-label="Fermer les raccourcis clavier" onClick={onClose}>
            <X size={18} aria-hidden="true" />
          </button>
        </div>
        <div className="qn-kb-groups">
          {GROUPS.map(([title, rows]) => (
            <section key={title} aria-label={title}>
              <h3>{title}</h3>
              {rows.map(([keys, text]) => (
                <div key={`${keys.join('+')} ${text}`} className="qn-kb-shortcut">
                  <span className="qn-kb-keys">
                    {keys.map((k, i) => (
                      <span key={i}>
                        {i > 0 && '+'}
                        <kbd>{k}</kbd>
                      </span>
                    ))}
                  </span>
                  <span>{text}</span>
                </div>
              ))}
            </section>
          ))}
        </div>
        <div className="qn-kb-footer">
          <span>Appuyez sur ? pour ouvrir ce panel</span>
          <button type="button" className="qn-kb-button" onClick={onClose}>
            Fermer
          </button>
        </div>
      </div>
    </div>
  );
}
