import { expect, test, vi } from 'vitest';
import { render, screen, within } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router';
import { http, HttpResponse } from 'msw';
import { enterDesktopHost, mockService } from '../test/msw';
import { PinnedPanel } from './PinnedPanel';
import { withDefaults } from './list/timeLabels';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

test('pinned cards show the author with the avatar, or the initial when there is none', async () => {
  enterDesktopHost();
  service.use(
    http.get(`${API}/servers/1/channels/2/pins`, () =>
      HttpResponse.json([
        { id: 'm1', channel_id: '2', author_id: '7', author_username: 'bob', author_avatar: 'https://cdn.test/bob.png', content: 'À lire', created_at: '2026-01-02T10:00:00Z' },
        { id: 'm2', channel_id: '2', author_id: '8', author_username: 'carol', author_avatar: null, content: 'Règles', created_at: '2026-01-02T11:00:00Z' },
      ]),
    ),
  );
  render(
    <QueryClientProvider client={new QueryClient()}>
      <MemoryRouter>
        <PinnedPanel serverId="1" channelId="2" channelName="général" settings={withDefaults(undefined)} onClose={vi.fn()} />
      </MemoryRouter>
    </QueryClientProvider>,
  );
  const cards = await screen.findAllByRole('listitem');
  expect(cards[0]!.querySelector('img')).toHaveAttribute('src', 'https://cdn.test/bob.png');
  expect(within(cards[0]!).getByText('bob')).toBeInTheDocument();
  expect(cards[1]!.querySelector('img')).toBeNull();
  expect(within(cards[1]!).getByText('C')).toBeInTheDocument();
});
