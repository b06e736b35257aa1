import { beforeEach, expect, test } from 'vitest';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { http, HttpResponse } from 'msw';
import { Toaster } from 'react-hot-toast';
import { enterDesktopHost, mockService } from '../../../test/msw';
import { useAuthStore } from '../../../core/session/authStore';
import { EventsPanel } from './EventsPanel';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

const inAWeek = new Date(Math.floor((Date.now() + 7 * 86_400_000) / 60_000) * 60_000).toISOString();
const games = { id: '5', name: 'Soirée jeux', description: 'Apportez vos jeux', start_time: inAWeek, end_time: null, creator_id: '1', user_rsvp: null, attendee_count: 0 };
const quiz = { id: '6', name: 'Quiz', description: '', start_time: inAWeek, creator_id: '2', user_rsvp: 'going', attendee_count: 1 };

let sent: { method: string; path: string; body: unknown }[] = [];
let monthEvents: Record<string, unknown>[] = [];

function renderPanel() {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={qc}>
      <Toaster />
      <EventsPanel serverId="1" />
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  enterDesktopHost();
  sent = [];
  monthEvents = [];
  useAuthStore.setState({ user: { id: '1', username: 'alice' } });
  const record = async ({ request }: { request: Request }) => {
    const text = request.method === 'DELETE' ? '' : await request.text();
    sent.push({ method: request.method, path: new URL(request.url).pathname.replace('/api', ''), body: text ? JSON.parse(text) : null });
    return HttpResponse.json({ ok: true });
  };
  service.use(
    http.get(`${API}/servers/1/events`, ({ request }) => {
      const q = new URL(request.url).searchParams;
      return HttpResponse.json(q.get('month') ? monthEvents : [games, quiz]);
    }),
    http.post(`${API}/servers/1/events`, record),
    http.put(`${API}/servers/1/events/:id`, record),
    http.delete(`${API}/servers/1/events/:id`, record),
    http.post(`${API}/events/:id/attend`, record),
  );
});

const card = async (name: string) => screen.findByRole('listitem', { name });

test('cards: attendance both ways, and only the creator may edit or delete', async () => {
  renderPanel();
  const mine = await card('Soirée jeux');
  const theirs = await card('Quiz');
  expect(within(mine).getByText('0 participants')).toBeInTheDocument();
  expect(within(mine).getByText('À venir')).toBeInTheDocument();
  expect(within(theirs).getByText('1 participant')).toBeInTheDocument();
  expect(within(theirs).queryByRole('button', { name: /Modifier|Supprimer/ })).toBeNull();

  await userEvent.click(within(mine).getByRole('button', { name: 'Participer' }));
  await userEvent.click(within(theirs).getByRole('button', { name: 'Inscrit' }));
  await waitFor(() => expect(sent).toHaveLength(2));
  expect(sent).toEqual([
    { method: 'POST', path: '/events/5/attend', body: { status: 'going' } },
    { method: 'POST', path: '/events/6/attend', body: { status: 'not_going' } },
  ]);
});

test('deleting asks inline first, and cancelling sends nothing', async () => {
  renderPanel();
  const mine = await card('Soirée jeux');
  await userEvent.click(within(mine).getByRole('button', { name: 'Supprimer' }));
  await userEvent.click(within(mine).getByRole('button', { name: 'Annuler la suppression' }));
  expect(sent).toEqual([]);
  await userEvent.click(within(mine).getByRole('button', { name: 'Supprimer' }));
  await userEvent.click(within(mine).getByRole('button', { name: 'Confirmer la suppression' }));
  expect(await screen.findByText('Événement supprimé')).toBeInTheDocument();
  expect(sent).toEqual([{ method: 'DELETE', path: '/servers/1/events/5', body: null }]);
});

test('a blank title is refused before anything is sent; a failed save keeps the form', async () => {
  service.use(http.post(`${API}/servers/1/events`, () => HttpResponse.json({ error: 'Date invalide' }, { status: 400 })));
  renderPanel();
  await userEvent.click(await screen.findByRole('button', { name: 'Créer' }));
  const form = screen.getByRole('form', { name: 'Créer un événement' });
  await userEvent.click(within(form).getByRole('button', { name: 'Créer' }));
  expect(await screen.findByText('Titre et date de début requis')).toBeInTheDocument();
  expect(sent).toEqual([]);

  await userEvent.type(within(form).getByPlaceholderText("Nom de l'événement"), 'Tournoi');
  await userEvent.type(within(form).getByLabelText('Début *'), '2026-12-20T20:00');
  await userEvent.click(within(form).getByRole('button', { name: 'Créer' }));
  expect(await screen.findByText('Date invalide')).toBeInTheDocument();
  expect(within(form).getByPlaceholderText("Nom de l'événement")).toHaveValue('Tournoi');
});

test('editing fills the form and clearing the description sends it empty', async () => {
  renderPanel();
  await userEvent.click(within(await card('Soirée jeux')).getByRole('button', { name: 'Modifier' }));
  const form = screen.getByRole('form', { name: "Modifier l'événement" });
  const description = within(form).getByPlaceholderText("Décrivez l'événement...");
  expect(description).toHaveValue('Apportez vos jeux');
  await userEvent.clear(description);
  await userEvent.click(within(form).getByRole('button', { name: 'Sauvegarder' }));
  expect(await screen.findByText('Événement mis à jour')).toBeInTheDocument();
  expect(sent).toEqual([{ method: 'PUT', path: '/servers/1/events/5', body: { name: 'Soirée jeux', description: '', start_time: inAWeek, end_time: null } }]);
  expect(screen.queryByRole('form')).toBeNull();
});

test('an empty calendar day opens the form at midnight of that day', async () => {
  renderPanel();
  await userEvent.click(screen.getByRole('button', { name: 'Calendrier' }));
  const now = new Date();
  const days = screen.getAllByRole('button', { name: /^Créer un événement le 1 / });
  await userEvent.click(days[0]!);
  const form = screen.getByRole('form', { name: 'Créer un événement' });
  const month = String(now.getMonth() + 1).padStart(2, '0');
  expect(within(form).getByLabelText('Début *')).toHaveValue(`${now.getFullYear()}-${month}-01T00:00`);
});

test('a busy day shows three chips and "+2 autres"; a chip opens its card, which the same chip or a press outside closes', async () => {
  const now = new Date();
  const on15 = (hour: number) => new Date(now.getFullYear(), now.getMonth(), 15, hour).toISOString();
  monthEvents = [
    { id: 1, title: 'Tournoi', starts_at: on15(10), ends_at: on15(12), location: 'Salle 2', description: 'Bracket à 16' },
    ...[2, 3, 4, 5].map((id) => ({ id, name: `Partie ${id}`, start_time: on15(12 + id) })),
  ];
  renderPanel();
  await userEvent.click(screen.getByRole('button', { name: 'Calendrier' }));
  const chip = await screen.findByRole('button', { name: 'Tournoi' });
  const cell = chip.closest('[role=gridcell]') as HTMLElement;
  expect(within(cell).getAllByRole('button').map((b) => b.textContent)).toEqual(['Tournoi', 'Partie 2', 'Partie 3']);
  expect(within(cell).getByText('+2 autres')).toBeInTheDocument();

  await userEvent.click(chip);
  const card = screen.getByRole('dialog', { name: 'Tournoi' });
  expect(card).toHaveTextContent('📍 Salle 2');
  expect(card).toHaveTextContent('Bracket à 16');
  expect(card).toHaveTextContent(' → 12:00');
  await userEvent.click(chip);
  expect(screen.queryByRole('dialog')).toBeNull();

  await userEvent.click(chip);
  await userEvent.click(within(cell).getByRole('button', { name: 'Partie 2' }));
  expect(screen.getByRole('dialog', { name: 'Partie 2' })).toBeInTheDocument();
  await userEvent.click(screen.getByRole('heading', { name: 'Événements' }));
  expect(screen.queryByRole('dialog')).toBeNull();
});
