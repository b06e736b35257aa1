import { beforeEach, describe, expect, test } from 'vitest';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { http, HttpResponse } from 'msw';
import toast, { Toaster } from 'react-hot-toast';
import { enterDesktopHost, mockService } from '../../test/msw';
import { AutoModEditor } from './AutoModEditor';
import type { AutoModVariant } from './automodModel';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

function renderEditor(variant: AutoModVariant, loaded: object) {
  const puts: unknown[] = [];
  let answer: [object, number] = [{ ok: true }, 200];
  service.use(
    http.get(`${API}/servers/1/automod`, () => HttpResponse.json(loaded)),
    http.put(`${API}/servers/1/automod`, async ({ request }) => {
      puts.push(await request.json());
      return HttpResponse.json(answer[0], { status: answer[1] });
    }),
  );
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={qc}>
      <Toaster />
      <AutoModEditor serverId="1" variant={variant} />
    </QueryClientProvider>,
  );
  return { puts, failNext: (error: object, status: number) => (answer = [error, status]) };
}

const field = () => screen.getByLabelText('Mot à bloquer') as HTMLInputElement;
const words = () => screen.queryAllByRole('button', { name: /^Retirer / }).map((b) => b.getAttribute('aria-label')!.slice('Retirer '.length));

beforeEach(() => {
  enterDesktopHost();
  toast.remove();
});

const editors: [AutoModVariant, { enable: string; duplicate: string | null; full: string; save: string; mentions: string }][] = [
  ['dialog', { enable: "Activer l'AutoMod", duplicate: null, full: 'Maximum 100 mots', save: 'Sauvegarder', mentions: '3' }],
  ['panel', { enable: 'Activer AutoMod', duplicate: 'Ce mot est déjà dans la liste', full: 'Maximum 100 mots bloqués', save: 'Sauvegarder les règles AutoMod', mentions: '3 mentions' }],
];

describe.each(editors)('%s editor', (variant, t) => {
  test('a partial configuration takes the defaults; words are trimmed and lower-cased, Enter adds, empty adds nothing', async () => {
    renderEditor(variant, { blocked_words: ['spam'], max_links: 2 });
    await screen.findByText('Mots bloqués (1/100)');
    expect(screen.getByRole('switch', { name: t.enable })).not.toBeChecked();
    expect(screen.getByRole('switch', { name: 'Anti-spam' })).not.toBeChecked();
    expect(screen.getByRole('slider', { name: /Mentions maximum/ })).toHaveValue('0');
    expect(screen.getByText('Désactivé')).toBeInTheDocument();
    await userEvent.type(field(), '   {Enter}');
    expect(words()).toEqual(['spam']);
    await userEvent.clear(field());
    await userEvent.type(field(), '  Gros Mot {Enter}');
    expect(words()).toEqual(['spam', 'gros mot']);
    expect(field().value).toBe('');
    expect(screen.getByText('Mots bloqués (2/100)')).toBeInTheDocument();
  });

  test('"Spam" next to "spam" adds nothing', async () => {
    renderEditor(variant, { blocked_words: ['spam'] });
    await screen.findByText('Mots bloqués (1/100)');
    await userEvent.type(field(), 'Spam');
    await userEvent.click(screen.getByRole('button', { name: 'Ajouter' }));
    expect(words()).toEqual(['spam']);
    if (t.duplicate) {
      expect(await screen.findByText(t.duplicate)).toBeInTheDocument();
      expect(field().value).toBe('Spam');
    } else {
      expect(field().value).toBe('');
      expect(screen.queryByText('Ce mot est déjà dans la liste')).not.toBeInTheDocument();
    }
  });

  test('the 101st word is refused', async () => {
    const hundred = Array.from({ length: 100 }, (_, i) => `mot${i}`);
    renderEditor(variant, { blocked_words: hundred });
    await screen.findByText('Mots bloqués (100/100)');
    await userEvent.type(field(), 'encore{Enter}');
    expect(await screen.findByText(t.full)).toBeInTheDocument();
    expect(screen.getByText('Mots bloqués (100/100)')).toBeInTheDocument();
    expect(words()).not.toContain('encore');
  });

  test('nothing is sent before the save, which sends the whole configuration once; a refusal keeps the edits', async () => {
    const { puts, failNext } = renderEditor(variant, { enabled: false, blocked_words: ['spam'], max_mentions: 0, max_links: 0, anti_spam: false, anti_caps: true });
    await screen.findByText('Mots bloqués (1/100)');
    await userEvent.click(screen.getByRole('switch', { name: t.enable }));
    await userEvent.click(screen.getByRole('switch', { name: 'Anti-spam' }));
    await userEvent.click(screen.getByRole('button', { name: 'Retirer spam' }));
    fireEvent.change(screen.getByRole('slider', { name: /Mentions maximum/ }), { target: { value: '3' } });
    expect(screen.getByText(t.mentions)).toBeInTheDocument();
    expect(puts).toEqual([]);

    failNext({ error: 'Trop de mots' }, 400);
    await userEvent.click(screen.getByRole('button', { name: t.save }));
    expect(await screen.findByText('Trop de mots')).toBeInTheDocument();
    expect(screen.getByRole('switch', { name: t.enable })).toBeChecked();

    failNext({}, 500);
    await userEvent.click(screen.getByRole('button', { name: t.save }));
    expect(await screen.findByText('Erreur sauvegarde')).toBeInTheDocument();

    failNext({ ok: true }, 200);
    await userEvent.click(screen.getByRole('button', { name: t.save }));
    expect(await screen.findByText('AutoMod sauvegardé')).toBeInTheDocument();
    const whole = { enabled: true, blocked_words: [], max_mentions: 3, max_links: 0, anti_spam: true, anti_caps: true };
    await waitFor(() => expect(puts).toEqual([whole, whole, whole]));
  });
});

test('the admin panel explains a refused load', async () => {
  service.use(http.get(`${API}/servers/1/automod`, () => HttpResponse.json({ error: 'Permission refusée' }, { status: 403 })));
  const qc = new QueryClient();
  render(
    <QueryClientProvider client={qc}>
      <AutoModEditor serverId="1" variant="panel" />
    </QueryClientProvider>,
  );
  const alert = await screen.findByRole('alert');
  expect(alert).toHaveTextContent('Impossible de charger AutoMod.');
  expect(alert).toHaveTextContent('Vérifiez que vous avez la permission Gérer le serveur.');
});
