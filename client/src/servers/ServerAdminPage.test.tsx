import { afterAll, beforeAll, beforeEach, expect, test, vi } from 'vitest';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes } from 'react-router';
import { http, HttpResponse } from 'msw';
import { enterDesktopHost, mockService } from '../test/msw';
import ServerAdminPage from './ServerAdminPage';

// The statistics tab breaks while drawing; its neighbours must not.
let statsBroken = true;
vi.mock('./admin/StatsPanel', () => ({
  StatsPanel: () => {
    if (statsBroken) throw new Error('active_hours illisible');
    return <p>Statistiques prêtes</p>;
  },
}));

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

// React reports render errors to the window in development; keep jsdom from printing them.
const quiet = (e: ErrorEvent) => e.preventDefault();
beforeAll(() => window.addEventListener('error', quiet));
afterAll(() => window.removeEventListener('error', quiet));

function renderAt(path: string) {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={qc}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path="/servers/:serverId/admin" element={<ServerAdminPage />} />
          <Route path="/admin" element={<ServerAdminPage />} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  enterDesktopHost();
  statsBroken = true;
  vi.spyOn(console, 'error').mockImplementation(() => {});
  service.use(http.get(`${API}/servers/1/audit`, () => HttpResponse.json([{ id: 1, action: 'MEMBER_JOIN', username: 'bob', created_at: new Date().toISOString() }])));
});

test('a tab that fails to draw shows its own notice; the other tabs still work and "Réessayer" draws it again', async () => {
  renderAt('/servers/1/admin');
  expect(screen.getByRole('heading', { name: 'Panel Administration' })).toBeInTheDocument();
  const tabs = within(screen.getByRole('tablist')).getAllByRole('tab');
  expect(tabs.map((t) => t.textContent)).toEqual(['Statistiques', "Journal d'audit", 'AutoMod', 'Événements', 'Signalements', 'Modération']);
  expect(tabs[0]).toHaveAttribute('aria-selected', 'true');

  const notice = screen.getByRole('alert');
  expect(notice).toHaveTextContent('Une erreur est survenue dans cet onglet.');
  expect(notice).toHaveTextContent('active_hours illisible');

  await userEvent.click(screen.getByRole('tab', { name: "Journal d'audit" }));
  expect(await screen.findByText('a rejoint le serveur')).toBeInTheDocument();
  expect(screen.queryByText('Une erreur est survenue dans cet onglet.')).not.toBeInTheDocument();

  // back on the broken tab: a fresh boundary, which catches again
  await userEvent.click(screen.getByRole('tab', { name: 'Statistiques' }));
  expect(screen.getByRole('alert')).toHaveTextContent('Une erreur est survenue dans cet onglet.');
  statsBroken = false;
  await userEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
  expect(screen.getByText('Statistiques prêtes')).toBeInTheDocument();
});

test('without a server in the address the page draws nothing', () => {
  const { container } = renderAt('/admin');
  expect(container).toBeEmptyDOMElement();
});
