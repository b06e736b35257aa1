import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { setCustomColors, setDensity, setFont, setRootFlag } from '../../core/preferences/appearance';
import { chooseTheme, storedTheme } from '../../core/preferences/theme';
import { THEMES } from '../../core/preferences/themes';
import { useUserSettings } from '../../messaging';
import {
  APPEARANCE_DEFAULTS,
  AVATAR_SHAPES,
  CODE_THEMES,
  DENSITY_CHOICES,
  FONTS,
  MESSAGE_DISPLAYS,
  appearanceBody,
  appearanceForm,
  type AppearanceForm,
} from './appearanceModel';
import { saveUserSettings } from './saveUserSettings';
import './appearance.css';

const COLORS: [keyof AppearanceForm & ('accent_color' | 'font_color' | 'bg_color'), string][] = [
  ['accent_color', "Couleur d'accent"],
  ['font_color', 'Couleur du texte'],
  ['bg_color', 'Couleur de fond'],
];

function Choices({ legend, name, value, options, onChange }: { legend: string; name: string; value: string; options: readonly [string, string][]; onChange: (id: string) => void }) {
  return (
    <fieldset className="qn-prefs-block qn-appearance-choices">
      <legend>{legend}</legend>
      {options.map(([id, label]) => (
        <label key={id} className="qn-appearance-choice">
          <input type="radio" name={name} value={id} checked={value === id} onChange={() => onChange(id)} />
          {label}
        </label>
      ))}
    </fieldset>
  );
}

export default function AppearanceSection() {
  const { data } = useUserSettings();
  const queryClient = useQueryClient();
  const [theme, setTheme] = useState(storedTheme);
  const [form, setForm] = useState<AppearanceForm>(() => (data === undefined ? APPEARANCE_DEFAULTS : appearanceForm(data)));
  const filled = useRef(data !== undefined);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (filled.current || data === undefined) return;
    filled.current = true;
    setForm(appearanceForm(data));
  }, [data]);

  const update = (patch: Partial<AppearanceForm>) => setForm((f) => ({ ...f, ...patch }));

  const pickTheme = (id: string) => {
    chooseTheme(id);
    setTheme(id);
    update({ accent_color: '' });
  };

  const save = async () => {
    const root = document.documentElement;
    setCustomColors(form);
    setRootFlag('glassmorphism', form.glassmorphism);
    root.setAttribute('data-avatar-shape', form.avatar_shape);
    root.setAttribute('data-message-display', form.message_display);
    localStorage.setItem('qn_sidebar_width', String(form.sidebar_width_px));
    setSaving(true);
    try {
      await saveUserSettings(queryClient, appearanceBody(form));
      toast.success('Apparence sauvegardée');
    } catch {
      toast.error('Erreur de sauvegarde');
    } finally {
      setSaving(false);
    }
  };

  return (
    <>
      <h2>Apparence</h2>
      <fieldset className="qn-prefs-block">
        <legend>Thème</legend>
        <div className="qn-theme-grid">
          {THEMES.map((t) => (
            <button key={t.id} type="button" className="qn-theme-card" aria-pressed={theme === t.id} onClick={() => pickTheme(t.id)}>
              <span className="qn-theme-stripes" aria-hidden="true">
                {t.preview.map((c, i) => (
                  <span key={i} style={{ background: c }} />
                ))}
                <span style={{ background: t.accent }} />
              </span>
              {t.label}
            </button>
          ))}
        </div>
      </fieldset>

      <fieldset className="qn-prefs-block">
        <legend>Police d'écriture</legend>
        <div className="qn-font-grid">
          {FONTS.map((f) => (
            <button
              key={f.label}
              type="button"
              className="qn-prefs-button"
              style={{ fontFamily: f.css }}
              aria-pressed={form.font_family === f.css}
              onClick={() => {
                update({ font_family: f.css });
                setFont(f.css, form.font_size_px);
              }}
            >
              {f.label}
            </button>
          ))}
        </div>
        <label className="qn-prefs-field">
          Taille de police — {form.font_size_px}px
          <input
            type="range"
            min={10}
            max={24}
            value={form.font_size_px}
            onChange={(e) => {
              const size = Number(e.target.value);
              update({ font_size_px: size });
              setFont(form.font_family, size);
            }}
          />
        </label>
      </fieldset>

      <fieldset className="qn-prefs-block">
        <legend>Couleurs personnalisées</legend>
        {COLORS.map(([key, label]) => (
          <div key={key} className="qn-prefs-row">
            <label className="qn-appearance-color">
              <input type="color" value={form[key] || '#5865f2'} onChange={(e) => update({ [key]: e.target.value })} />
              {label}
            </label>
            <span className="qn-prefs-hint">{form[key] || 'défaut'}</span>
            <button type="button" className="qn-prefs-button" aria-label={`Réinitialiser : ${label}`} disabled={!form[key]} onClick={() => update({ [key]: '' })}>
              Réinitialiser
            </button>
          </div>
        ))}
      </fieldset>

      <Choices
        legend="Densité d'interface"
        name="interface_density"
        value={form.interface_density}
        options={DENSITY_CHOICES}
        onChange={(id) => {
          update({ interface_density: id });
          setDensity(id);
        }}
      />
      <Choices legend="Mode d'affichage des messages" name="message_display" value={form.message_display} options={MESSAGE_DISPLAYS} onChange={(id) => update({ message_display: id })} />
      <Choices legend="Forme des avatars" name="avatar_shape" value={form.avatar_shape} options={AVATAR_SHAPES} onChange={(id) => update({ avatar_shape: id })} />

      <div className="qn-prefs-block">
        <label className="qn-prefs-field">
          Largeur de la barre latérale — {form.sidebar_width_px}px
          <input type="range" min={280} max={400} value={form.sidebar_width_px} onChange={(e) => update({ sidebar_width_px: Number(e.target.value) })} />
        </label>
        <label className="qn-prefs-field">
          Thème blocs de code
          <select value={form.code_theme} onChange={(e) => update({ code_theme: e.target.value })}>
            {CODE_THEMES.map((id) => (
              <option key={id} value={id}>
                {id}
              </option>
            ))}
          </select>
        </label>
      </div>

      <fieldset className="qn-prefs-block">
        <legend>Options d'interface</legend>
        <label className="qn-appearance-choice">
          <input type="checkbox" checked={form.glassmorphism} onChange={(e) => update({ glassmorphism: e.target.checked })} />
          Effet vitré (Glassmorphism)
        </label>
        <label className="qn-appearance-choice">
          <input type="checkbox" checked={form.show_role_colors} onChange={(e) => update({ show_role_colors: e.target.checked })} />
          Couleurs des rôles
        </label>
      </fieldset>

      <button type="button" className="qn-prefs-button qn-prefs-button--primary" disabled={saving} onClick={() => void save()}>
        {saving ? 'Sauvegarde...' : "Sauvegarder l'apparence"}
      </button>
    </>
  );
}
