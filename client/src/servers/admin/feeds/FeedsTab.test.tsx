import { beforeEach, expect, test } from 'vitest';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { http, HttpResponse } from 'msw';
import { Toaster } from 'react-hot-toast';
import { enterDesktopHost, mockService } from '../../../test/msw';
import { FeedsTab } from './FeedsTab';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

let sent: { method: string; path: string; body: unknown }[] = [];
const feeds = [
  { id: 1, name: 'Hacker News', feed_url: 'https://news.ycombinator.com/rss', feed_type: 'rss', enabled: true, last_checked_at: '2026-12-16T10:00:00Z' },
  { id: 2, name: 'Releases', feed_url: 'https://github.com/o/r/releases.atom', feed_type: 'github', enabled: false, last_checked_at: null },
];

beforeEach(() => {
  enterDesktopHost();
  sent = [];
  const record = async ({ request }: { request: Request }) => {
    const text = await request.text();
    sent.push({ method: request.method, path: new URL(request.url).pathname.replace('/api', ''), body: text ? JSON.parse(text) : null });
    return HttpResponse.json({ ok: true });
  };
  service.use(
    http.get(`${API}/servers/1/channels`, () =>
      HttpResponse.json([
        { id: 7, name: 'général', type: 'text' },
        { id: 8, name: 'annonces', type: 'text' },
        { id: 10, name: 'Salon vocal', type: 'voice' },
      ]),
    ),
    http.get(`${API}/servers/1/channels/7/feeds`, () => HttpResponse.json(feeds)),
    http.get(`${API}/servers/1/channels/8/feeds`, () => HttpResponse.json([])),
    http.post(`${API}/servers/1/channels/:cid/feeds`, record),
    http.patch(`${API}/servers/1/feeds/:id/toggle`, record),
    http.delete(`${API}/servers/1/feeds/:id`, record),
    http.put(`${API}/servers/1/channels/:cid/github-webhook-token`, record),
  );
});

function renderTab() {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={qc}>
      <Toaster />
      <FeedsTab serverId="1" />
    </QueryClientProvider>,
  );
}

const chooseChannel = async (name: string) => userEvent.selectOptions(screen.getByRole('combobox', { name: 'Canal à surveiller' }), await screen.findByRole('option', { name }));

test('without a channel only the hint shows; text channels only; no finder card without an address', async () => {
  renderTab();
  expect(screen.getByText("Sélectionnez un canal pour obtenir l'URL du webhook GitHub.")).toBeInTheDocument();
  expect(await screen.findByRole('option', { name: '#général' })).toBeInTheDocument();
  expect(screen.queryByRole('option', { name: '#Salon vocal' })).toBeNull();
  expect(screen.queryByRole('button', { name: 'Ajouter le flux' })).toBeNull();
  expect(screen.queryByRole('link')).toBeNull();
});

test('adding a feed needs a name and a web address, and sends them trimmed', async () => {
  renderTab();
  await chooseChannel('#général');
  const add = screen.getByRole('button', { name: 'Ajouter le flux' });
  await userEvent.type(screen.getByRole('textbox', { name: 'Nom du flux' }), '  Le Monde ');
  await userEvent.type(screen.getByRole('textbox', { name: 'URL du flux' }), 'ftp://lemonde.fr/rss');
  expect(add).toBeDisabled();
  await userEvent.clear(screen.getByRole('textbox', { name: 'URL du flux' }));
  await userEvent.type(screen.getByRole('textbox', { name: 'URL du flux' }), ' https://lemonde.fr/rss ');
  await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Type de flux' }), 'YouTube');
  await userEvent.click(add);
  expect(await screen.findByText('Flux RSS ajouté')).toBeInTheDocument();
  expect(sent).toEqual([{ method: 'POST', path: '/servers/1/channels/7/feeds', body: { name: 'Le Monde', feed_url: 'https://lemonde.fr/rss', feed_type: 'youtube' } }]);
  expect(screen.getByRole('textbox', { name: 'Nom du flux' })).toHaveValue('');
});

test('the feed list: type, last check, dimmed when off, switch and delete', async () => {
  renderTab();
  await chooseChannel('#général');
  const list = await screen.findByRole('list', { name: 'Flux abonnés' });
  const [hn, releases] = within(list).getAllByRole('listitem');
  expect(hn).toHaveTextContent('RSS');
  expect(hn).toHaveTextContent(/Vérifié : /);
  expect(hn).not.toHaveClass('qn-feed-off');
  expect(releases).toHaveTextContent('GitHub');
  expect(releases).not.toHaveTextContent('Vérifié');
  expect(releases).toHaveClass('qn-feed-off');
  await userEvent.click(within(list).getByRole('switch', { name: 'Activer le flux Releases' }));
  await waitFor(() => expect(sent).toHaveLength(1));
  await userEvent.click(within(list).getByRole('button', { name: 'Supprimer le flux Hacker News' }));
  expect(await screen.findByText('Flux supprimé')).toBeInTheDocument();
  expect(sent).toEqual([
    { method: 'PATCH', path: '/servers/1/feeds/2/toggle', body: null },
    { method: 'DELETE', path: '/servers/1/feeds/1', body: null },
  ]);

  await chooseChannel('#annonces');
  expect(await screen.findByText('Aucun flux abonné sur ce canal.')).toBeInTheDocument();
});

test('GitHub secret: 15 typed characters are refused, a generated one is stored and its URL copied; another channel forgets it', async () => {
  const copies: string[] = [];
  Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText: async (t: string) => void copies.push(t) } });
  renderTab();
  await chooseChannel('#général');
  const field = screen.getByRole('textbox', { name: 'Secret du webhook' });
  const store = screen.getByRole('button', { name: "Enregistrer et générer l'URL" });
  await userEvent.type(field, 'x'.repeat(15));
  expect(store).toBeDisabled();
  await userEvent.click(screen.getByRole('button', { name: 'Générer' }));
  const secret = (field as HTMLInputElement).value;
  expect(secret).toMatch(/^[0-9a-f]{48}$/);
  await userEvent.click(store);

  const url = await screen.findByRole('textbox', { name: 'URL du webhook' });
  expect(url).toHaveValue(`${__SERVICE_ORIGIN__}/api/github-webhook/7?token=${secret}`);
  expect(sent).toEqual([{ method: 'PUT', path: '/servers/1/channels/7/github-webhook-token', body: { token: secret } }]);
  await userEvent.click(screen.getByRole('button', { name: 'Copier' }));
  expect(await screen.findByRole('button', { name: 'Copié !' })).toBeInTheDocument();
  expect(await screen.findByText('URL copiée')).toBeInTheDocument();
  expect(copies).toEqual([`${__SERVICE_ORIGIN__}/api/github-webhook/7?token=${secret}`]);

  await chooseChannel('#annonces');
  expect(screen.queryByRole('textbox', { name: 'URL du webhook' })).toBeNull();
  expect(screen.getByRole('textbox', { name: 'Secret du webhook' })).toHaveValue('');
});
