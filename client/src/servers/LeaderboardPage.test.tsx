import { beforeEach, expect, test } from 'vitest';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes } from 'react-router';
import { http, HttpResponse } from 'msw';
import { enterDesktopHost, mockService } from '../test/msw';
import { useAuthStore } from '../core/session/authStore';
import LeaderboardPage from './LeaderboardPage';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;
let periods: string[] = [];

beforeEach(() => {
  enterDesktopHost();
  periods = [];
  useAuthStore.setState({ user: { id: '2', username: 'bob' } });
  service.use(
    http.get(`${API}/servers/1/leaderboard`, ({ request }) => {
      const period = new URL(request.url).searchParams.get('period') ?? '';
      periods.push(period);
      if (period === 'week') return HttpResponse.json([]);
      return HttpResponse.json(
        ['alice', 'bob', 'carol', 'dave'].map((username, i) => ({ user_id: i + 1, username, avatar: null, messages: 40 - i * 10, active_days: 3 - i })),
      );
    }),
  );
});

function renderPage() {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={qc}>
      <MemoryRouter initialEntries={['/servers/1/leaderboard']}>
        <Routes>
          <Route path="/servers/:serverId/leaderboard" element={<LeaderboardPage />} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

test('the title keeps the unread prefix and is given back on leaving', () => {
  document.title = '(3) Quillnest';
  const view = renderPage();
  expect(document.title).toBe('(3) Classement | Quillnest');
  view.unmount();
  expect(document.title).toBe('(3) Quillnest');
});

test('thirty days first: podium, ranks, my row, active days; an empty week', async () => {
  renderPage();
  const rows = within(await screen.findByRole('list')).getAllByRole('listitem');
  expect(periods).toEqual(['month']);
  expect(rows.map((r) => r.textContent)).toEqual([
    '🥇Aalice3 jours actifs40 messages',
    '🥈Bbob (vous)2 jours actifs30 messages',
    '🥉Ccarol1 jour actif20 messages',
    '#4Ddave0 jour actif10 messages',
  ]);
  expect(rows[1]).toHaveAttribute('aria-current', 'true');

  await userEvent.click(screen.getByRole('tab', { name: '7 jours' }));
  expect(await screen.findByText('Aucune activité sur cette période')).toBeInTheDocument();
  expect(periods).toEqual(['month', 'week']);
});
