import { beforeEach, describe, expect, test } from 'vitest';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router';
import { http, HttpResponse } from 'msw';
import { Toaster } from 'react-hot-toast';
import { enterDesktopHost, mockService } from '../../test/msw';
import type { ServerDetail } from '../types';
import ServerSettingsDialog from './ServerSettingsDialog';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

const detail: ServerDetail = {
  server: { id: '1', name: 'Quillnest Café', icon: null, banner: null, owner_id: '1', description: 'Un café', afk_timeout_minutes: 300 },
  channels: [],
  roles: [],
  my_role_ids: [],
  boost_level: 1,
  boost_count: 3,
  member_count: 3,
};

function renderDialog(isAdmin = true) {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={qc}>
      <MemoryRouter>
        <Toaster />
        <ServerSettingsDialog detail={detail} isAdmin={isAdmin} onClose={() => {}} />
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  enterDesktopHost();
  service.use(
    http.get(`${API}/servers/1/channels`, () =>
      HttpResponse.json([
        { id: '7', name: 'général', type: 'text' },
        { id: '10', name: 'Salon vocal', type: 'voice' },
      ]),
    ),
  );
});

const tabs = () => within(screen.getByRole('navigation', { name: 'Paramètres du serveur' })).getAllByRole('tab').map((t) => t.textContent);

test.each([
  [true, ['Général', 'Rôles', 'Membres', 'Tags clan', 'Bans', 'Emojis', 'Bots', 'Webhooks', 'Flux RSS', 'Événements', 'Audit Log', 'AutoMod', 'Statistiques']],
  [false, ['Général', 'Rôles', 'Membres', 'Tags clan', 'Emojis', 'Bots', 'Flux RSS', 'Événements']],
])('tabs when administrator is %s', (admin, expected) => {
  renderDialog(admin);
  expect(tabs()).toEqual(expected);
});

test('deletion is offered only on the exact name', async () => {
  renderDialog();
  const button = screen.getByRole('button', { name: /Supprimer le serveur/ });
  const field = screen.getByPlaceholderText('Quillnest Café');
  for (const [typed, enabled] of [
    ['quillnest café', false],
    ['Quillnest Café ', false],
    ['Quillnest Café', true],
  ] as const) {
    fireEvent.change(field, { target: { value: typed } });
    expect(button).toHaveProperty('disabled', !enabled);
  }
});

describe('general tab', () => {
  test('the save sends every field with empties as null; a refusal keeps the form', async () => {
    const bodies: unknown[] = [];
    service.use(
      http.patch(`${API}/servers/1`, async ({ request }) => {
        bodies.push(await request.json());
        return HttpResponse.json({ error: 'Ce lien personnalisé est déjà pris' }, { status: 409 });
      }),
    );
    renderDialog();
    fireEvent.change(screen.getByPlaceholderText('mon-serveur'), { target: { value: 'Mon Serveur!' } });
    expect(screen.getByPlaceholderText('mon-serveur')).toHaveProperty('value', 'monserveur');
    await userEvent.click(screen.getByRole('button', { name: 'Sauvegarder les modifications' }));
    expect(await screen.findByText('Ce lien personnalisé est déjà pris')).toBeInTheDocument();
    expect(bodies).toEqual([
      {
        name: 'Quillnest Café',
        description: 'Un café',
        is_public: false,
        welcome_message: null,
        banner: null,
        system_channel_id: null,
        afk_channel_id: null,
        afk_timeout: 300,
        rules_channel_id: null,
        vanity_url: 'monserveur',
        content_filter: 'none',
        server_category: null,
      },
    ]);
    expect(screen.getByPlaceholderText('mon-serveur')).toHaveProperty('value', 'monserveur');
  });

  test('a banner over 2 MB is refused before any upload', async () => {
    let uploads = 0;
    service.use(http.post(`${API}/servers/1/banner`, () => (uploads++, HttpResponse.json({ banner: '/uploads/x/banner.png' }))));
    const { container } = renderDialog();
    const input = container.querySelectorAll('input[type="file"]')[1] as HTMLInputElement;
    const file = (size: number) => new File([new Uint8Array(size)], 'b.png', { type: 'image/png' });
    fireEvent.change(input, { target: { files: [file(2097153)] } });
    expect(await screen.findByText('Bannière max 2 MB')).toBeInTheDocument();
    expect(uploads).toBe(0);
    fireEvent.change(input, { target: { files: [file(2097152)] } });
    expect(await screen.findByText('Bannière mise à jour')).toBeInTheDocument();
    expect(uploads).toBe(1);
    expect(screen.getByPlaceholderText("https://... (URL de l'image)")).toHaveProperty('value', '/uploads/x/banner.png');
  });

  test('boosts: count, level and the bar towards the next level', () => {
    renderDialog();
    expect(screen.getByText('3 boosts actifs · Niveau 1')).toBeInTheDocument();
    expect(screen.getByText('3/7 pour Niveau 2')).toBeInTheDocument();
  });
});

test('a list that fails to load shows the service’s error, not its empty text', async () => {
  service.use(http.get(`${API}/servers/1/bans`, () => HttpResponse.json({ error: 'Permission refusée' }, { status: 403 })));
  renderDialog();
  await userEvent.click(screen.getByRole('tab', { name: 'Bans' }));
  expect(await screen.findByRole('alert')).toHaveTextContent('Permission refusée');
  expect(screen.queryByText('Aucun ban actif sur ce serveur.')).not.toBeInTheDocument();
});

test('a new webhook’s URL is shown once, on the service origin, until "Fermer"', async () => {
  service.use(
    http.get(`${API}/servers/1/webhooks`, () => HttpResponse.json([])),
    http.post(`${API}/servers/1/webhooks`, () => HttpResponse.json({ id: '55', name: 'Alerte', token: 'secret-token' }, { status: 201 })),
  );
  renderDialog();
  await userEvent.click(screen.getByRole('tab', { name: 'Webhooks' }));
  const create = screen.getByRole('button', { name: 'Créer le webhook' });
  await userEvent.type(screen.getByLabelText('Nom du webhook'), 'A');
  await userEvent.selectOptions(screen.getByLabelText('Canal'), '7');
  expect(create).toHaveProperty('disabled', true);
  await userEvent.type(screen.getByLabelText('Nom du webhook'), 'lerte');
  await userEvent.click(create);
  const notice = await screen.findByText('⚠️ URL de Alerte — Copiez-la maintenant !');
  expect(notice.parentElement).toHaveTextContent(`${__SERVICE_ORIGIN__}/api/webhook/55/secret-token`);
  await userEvent.click(screen.getByRole('button', { name: 'Fermer' }));
  await waitFor(() => expect(screen.queryByText(/secret-token/)).not.toBeInTheDocument());
});

test('on a narrow window the list and the chosen tab show one at a time, with a way back', async () => {
  const original = window.matchMedia;
  window.matchMedia = ((query: string) => ({ matches: true, media: query, addEventListener() {}, removeEventListener() {} })) as never;
  service.use(http.get(`${API}/servers/1/emojis`, () => HttpResponse.json([])));
  try {
    renderDialog();
    await userEvent.click(screen.getByRole('tab', { name: 'Emojis' }));
    expect(screen.queryByRole('navigation', { name: 'Paramètres du serveur' })).not.toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Emojis personnalisés' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Retour' }));
    expect(screen.getByRole('navigation', { name: 'Paramètres du serveur' })).toBeInTheDocument();
    expect(screen.queryByRole('heading', { name: 'Emojis personnalisés' })).not.toBeInTheDocument();
  } finally {
    window.matchMedia = original;
  }
});

test.each([
  ['Audit Log', "Journal d'audit"],
  ['AutoMod', 'Auto-modération'],
  ['Statistiques', 'Statistiques du serveur'],
])('the "%s" tab shows "%s"', async (tab, heading) => {
  service.use(
    http.get(`${API}/servers/1/audit`, () => HttpResponse.json([])),
    http.get(`${API}/servers/1/automod`, () => HttpResponse.json({})),
    http.get(`${API}/servers/1/stats`, () => HttpResponse.json({})),
  );
  renderDialog();
  await userEvent.click(screen.getByRole('tab', { name: tab }));
  expect(await screen.findByRole('heading', { name: heading })).toBeInTheDocument();
});
