import type { FormatName } from './formatting';

interface Props {
  onFormat: (name: FormatName) => void;
  onLink: () => void;
}

const BUTTONS: ReadonlyArray<{ name: FormatName; label: string; glyph: string }> = [
  { name: 'bold', label: 'Gras (Ctrl+B)', glyph: 'B' },
  { name: 'italic', label: 'Italique (Ctrl+I)', glyph: 'I' },
  { name: 'strike', label: 'Barré', glyph: 'S' },
  { name: 'code', label: 'Code inline', glyph: '</>' },
  { name: 'codeBlock', label: 'Bloc de code', glyph: '{ }' },
  { name: 'quote', label: 'Citation', glyph: '❝' },
];

export function FormatToolbar({ onFormat, onLink }: Props) {
  return (
    <div className="qn-format-toolbar" role="toolbar" aria-label="Mise en forme">
      {BUTTONS.map((b) => (
        <button key={b.name} type="button" title={b.label} aria-label={b.label} className={`fmt-${b.name}`} onMouseDown={(e) => e.preventDefault()} onClick={() => onFormat(b.name)}>
          {b.glyph}
        </button>
      ))}
      <button type="button" title="Lien (Ctrl+K)" aria-label="Lien (Ctrl+K)" onMouseDown={(e) => e.preventDefault()} onClick={onLink}>
        🔗
      </button>
    </div>
  );
}
