import { beforeEach, expect, test } from 'vitest';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes } from 'react-router';
import { http, HttpResponse } from 'msw';
import { Toaster } from 'react-hot-toast';
import { enterDesktopHost, mockService } from '../test/msw';
import { useAuthStore } from '../core/session/authStore';
import TicketsPage from './TicketsPage';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;
let sent: { method: string; path: string; body: unknown }[] = [];

const tickets = [
  { id: 1, title: 'Micro qui grésille', priority: 'high', status: 'open', category_id: 9, creator_id: 2 },
  { id: 2, title: 'Bot muet', priority: 'low', status: 'in_progress', category_id: null, creator_id: 1 },
  { id: 3, title: 'Ancien souci', priority: 'medium', status: 'closed', category_id: null, creator_id: 2 },
];

beforeEach(() => {
  enterDesktopHost();
  sent = [];
  useAuthStore.setState({ user: { id: '2', username: 'bob' } });
  const record = async ({ request }: { request: Request }) => {
    sent.push({ method: request.method, path: new URL(request.url).pathname.replace('/api', ''), body: JSON.parse(await request.text()) });
    return HttpResponse.json({ ok: true });
  };
  service.use(
    http.get(`${API}/servers/1/tickets`, () => HttpResponse.json(tickets)),
    http.get(`${API}/servers/1/ticket-categories`, () => HttpResponse.json([{ id: 9, name: 'Matériel', emoji: '🎧' }])),
    http.post(`${API}/servers/1/tickets`, record),
    http.patch(`${API}/servers/1/tickets/:id`, record),
    http.post(`${API}/servers/1/ticket-categories`, () => HttpResponse.json({ error: 'Permission refusée' }, { status: 403 })),
  );
});

function renderPage() {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={qc}>
      <Toaster />
      <MemoryRouter initialEntries={['/servers/1/tickets']}>
        <Routes>
          <Route path="/servers/:serverId/tickets" element={<TicketsPage />} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

const column = (name: string) => screen.getByRole('region', { name });

test('four columns with counts, raw priority, and a status choice only on my open tickets', async () => {
  renderPage();
  await screen.findByText('Micro qui grésille');
  expect(within(column('Ouvert')).getByRole('heading')).toHaveTextContent('Ouvert 1');
  expect(within(column('Résolu')).getByText('Aucun ticket')).toBeInTheDocument();
  expect(within(column('Ouvert')).getByText('high')).toBeInTheDocument();
  expect(screen.getByRole('combobox', { name: 'Statut de Micro qui grésille' })).toBeInTheDocument();
  expect(screen.queryByRole('combobox', { name: 'Statut de Bot muet' })).toBeNull();
  expect(screen.queryByRole('combobox', { name: 'Statut de Ancien souci' })).toBeNull();

  await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Statut de Micro qui grésille' }), 'En cours');
  await waitFor(() => expect(sent).toEqual([{ method: 'PATCH', path: '/servers/1/tickets/1', body: { status: 'in_progress' } }]));
});

test('the category filter, and pressing the active category again shows all', async () => {
  renderPage();
  const filters = await screen.findByRole('group', { name: 'Filtrer par catégorie' });
  await userEvent.click(within(filters).getByRole('button', { name: '🎧 Matériel' }));
  expect(screen.queryByText('Bot muet')).toBeNull();
  expect(screen.getByText('Micro qui grésille')).toBeInTheDocument();
  await userEvent.click(within(filters).getByRole('button', { name: '🎧 Matériel' }));
  expect(screen.getByText('Bot muet')).toBeInTheDocument();
});

test('a new ticket is "Moyen" by default and is sent on Enter; a refused category keeps its form', async () => {
  renderPage();
  await userEvent.click(await screen.findByRole('button', { name: 'Nouveau ticket' }));
  expect(screen.getByRole('combobox', { name: 'Priorité' })).toHaveDisplayValue('Moyen');
  expect(screen.getByRole('button', { name: 'Créer' })).toBeDisabled();
  await userEvent.type(screen.getByPlaceholderText('Titre du ticket...'), 'Écran noir{Enter}');
  expect(await screen.findByText('Ticket créé')).toBeInTheDocument();
  expect(sent).toEqual([{ method: 'POST', path: '/servers/1/tickets', body: { title: 'Écran noir', priority: 'medium' } }]);
  expect(screen.queryByPlaceholderText('Titre du ticket...')).toBeNull();

  await userEvent.click(screen.getByRole('button', { name: '+ Catégorie' }));
  await userEvent.type(screen.getByPlaceholderText('Nom de la catégorie...'), 'Réseau');
  await userEvent.click(screen.getByRole('button', { name: 'Ajouter' }));
  expect(await screen.findByText('Permission refusée')).toBeInTheDocument();
  expect(screen.getByPlaceholderText('Nom de la catégorie...')).toHaveValue('Réseau');
});
