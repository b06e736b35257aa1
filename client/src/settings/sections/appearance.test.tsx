import { beforeEach, describe, expect, test } from 'vitest';
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../../core/session/authStore';
import { mockService } from '../../test/msw';
import { renderApp } from '../../test/renderApp';
import { appearanceBody, appearanceForm, APPEARANCE_DEFAULTS } from './appearanceModel';

const server = mockService();
const puts: Record<string, unknown>[] = [];
let putStatus = 200;
let user: ReturnType<typeof userEvent.setup>;
const root = document.documentElement;

beforeEach(() => {
  user = userEvent.setup();
  puts.length = 0;
  putStatus = 200;
  localStorage.clear();
  localStorage.setItem('qn_onboarding_done', 'true');
  root.removeAttribute('style');
  useAuthStore.setState({ user: null, loading: true });
  server.use(
    http.post('/api/auth/ws-ticket', () => HttpResponse.json({ error: 'Indisponible' }, { status: 503 })),
    http.get('/api/users/me', () => HttpResponse.json({ id: '1', username: 'alice' })),
    http.get('/api/user/settings', () => HttpResponse.json({ font_size_px: 16, accent_color: null })),
    http.put('/api/user/settings', async ({ request }) => {
      puts.push((await request.json()) as Record<string, unknown>);
      return putStatus === 200 ? HttpResponse.json({ ok: true }) : HttpResponse.json({ error: 'Panne' }, { status: putStatus });
    }),
    // whatever else the shell asks for is empty
    http.get('/api/*', () => HttpResponse.json([])),
  );
});

describe('appearance form', () => {
  test.each([
    ['nothing stored', {}, {}],
    ['out-of-range numbers are clamped', { font_size_px: 40, sidebar_width_px: 100 }, { font_size_px: 24, sidebar_width_px: 280 }],
    ['unknown choices fall back', { interface_density: 'dense', avatar_shape: 'star', code_theme: 'vim' }, {}],
    ['colours: only #rrggbb, lower-cased', { accent_color: '#AABBCC', font_color: 'red', bg_color: '#123' }, { accent_color: '#aabbcc' }],
    ['wrong types', { glassmorphism: 'true', font_size_px: '18', font_family: '' }, {}],
  ])('%s', (_name, stored, changed) => {
    expect(appearanceForm(stored)).toEqual({ ...APPEARANCE_DEFAULTS, ...changed });
  });

  test('an unset colour is sent as null', () => {
    const body = appearanceBody({ ...APPEARANCE_DEFAULTS, accent_color: '#112233' });
    expect(body).toMatchObject({ accent_color: '#112233', font_color: null, bg_color: null });
  });
});

describe('appearance section', () => {
  test('a theme applies at once and stays local; the save sends the appearance fields only', async () => {
    renderApp('/settings?section=appearance');
    await user.click(await screen.findByRole('button', { name: 'Nord' }, { timeout: 15_000 }));
    expect(root.getAttribute('data-theme')).toBe('nord');
    expect(localStorage.getItem('qn_theme')).toBe('nord');
    expect(screen.getByRole('button', { name: 'Nord' })).toHaveAttribute('aria-pressed', 'true');

    await waitFor(() => expect(screen.getByText('Taille de police — 16px')).toBeInTheDocument());
    fireEvent.change(screen.getByLabelText("Couleur d'accent"), { target: { value: '#ff8000' } });
    await user.click(within(screen.getByRole('group', { name: "Densité d'interface" })).getByRole('radio', { name: 'Compact' }));
    expect(root.getAttribute('data-density')).toBe('compact');
    await user.click(screen.getByRole('radio', { name: 'Carré' }));
    await user.click(screen.getByRole('button', { name: "Sauvegarder l'apparence" }));

    expect(await screen.findByText('Apparence sauvegardée')).toBeInTheDocument();
    expect(puts).toHaveLength(1);
    expect(Object.keys(puts[0]!).sort()).toEqual(Object.keys(APPEARANCE_DEFAULTS).sort());
    expect(puts[0]).toMatchObject({ accent_color: '#ff8000', font_color: null, interface_density: 'compact', avatar_shape: 'square', font_size_px: 16 });
    expect(JSON.stringify(puts)).not.toContain('nord');
    expect(root.style.getPropertyValue('--qn-accent-rgb')).toBe('255 128 0');
    expect(root.getAttribute('data-avatar-shape')).toBe('square');
    expect(localStorage.getItem('qn_sidebar_width')).toBe('300');

    // another theme brings its own accent back
    await user.click(screen.getByRole('button', { name: 'Dracula' }));
    expect(root.style.getPropertyValue('--qn-accent-rgb')).toBe('');
    expect(screen.getAllByText('défaut')).toHaveLength(3);
    expect(screen.queryByText('#ff8000')).toBeNull();
  });

  test('a failed save says so and keeps the edits', async () => {
    putStatus = 500;
    renderApp('/settings?section=appearance');
    await waitFor(() => expect(screen.getByText('Taille de police — 16px')).toBeInTheDocument(), { timeout: 15_000 });
    fireEvent.change(screen.getByRole('slider', { name: /Taille de police/ }), { target: { value: '20' } });
    expect(root.style.getPropertyValue('--qn-font-size')).toBe('20px');
    await user.click(screen.getByRole('button', { name: "Sauvegarder l'apparence" }));
    expect(await screen.findByText('Erreur de sauvegarde')).toBeInTheDocument();
    expect(screen.getByText('Taille de police — 20px')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: "Sauvegarder l'apparence" })).toBeEnabled();
  });
});

describe('switches applied at once', () => {
  test.each([
    ['accessibility', 'Réduire les animations', 'data-reduce-motion', { reduce_motion: true, high_contrast: false, colorblind_mode: 'none' }],
    ['accessibility', 'Contraste élevé', 'data-high-contrast', { reduce_motion: false, high_contrast: true, colorblind_mode: 'none' }],
    ['streamer', 'Mode Streamer', 'data-streamer-mode', { streamer_mode: true }],
  ])('%s: %s sets %s, the save sends the section fields', async (section, label, attribute, body) => {
    renderApp(`/settings?section=${section}`);
    await user.click(await screen.findByRole('switch', { name: new RegExp(label) }, { timeout: 15_000 }));
    expect(root.getAttribute(attribute)).toBe('true');
    await user.click(screen.getByRole('button', { name: 'Sauvegarder' }));
    await waitFor(() => expect(puts).toEqual([body]));
  });

  test('streamer mode lists what it hides only while on', async () => {
    renderApp('/settings?section=streamer');
    const toggle = await screen.findByRole('switch', { name: /Mode Streamer/ }, { timeout: 15_000 });
    expect(screen.queryByText('Éléments masqués')).toBeNull();
    await user.click(toggle);
    expect(screen.getByText('Adresse e-mail')).toBeInTheDocument();
    await user.click(toggle);
    expect(root.getAttribute('data-streamer-mode')).toBe('false');
    expect(screen.queryByText('Éléments masqués')).toBeNull();
  });
});
