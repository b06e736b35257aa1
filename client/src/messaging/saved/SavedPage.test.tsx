import { describe, expect, test } from 'vitest';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router';
import { http, HttpResponse } from 'msw';
import { enterDesktopHost, mockService } from '../../test/msw';
import SavedPage from './SavedPage';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

const item = (id: string, over: Record<string, unknown> = {}) => ({
  id,
  message_id: `m${id}`,
  channel_id: '7',
  server_id: '1',
  server_name: 'Quillnest Café',
  channel_name: 'général',
  author_username: 'bob',
  author_avatar: null,
  content: 'Bonjour',
  created_at: new Date().toISOString(),
  saved_at: new Date().toISOString(),
  attachments: [],
  ...over,
});

function show() {
  enterDesktopHost();
  render(
    <QueryClientProvider client={new QueryClient()}>
      <MemoryRouter>
        <SavedPage />
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

describe('saved page', () => {
  test('nothing saved: the hint', async () => {
    service.use(http.get(`${API}/saved`, () => HttpResponse.json([])));
    show();
    expect(await screen.findByText('Aucun message sauvegardé')).toBeInTheDocument();
    expect(screen.getByText("Survole un message et clique sur l'icône Bookmark pour le sauvegarder.")).toBeInTheDocument();
  });

  test('cards: place, the 200-character cut with "Voir plus"/"Réduire", file sizes in Ko, groups with counts', async () => {
    const long = `${'a'.repeat(199)}👍🏽 et la suite`;
    service.use(
      http.get(`${API}/saved`, () =>
        HttpResponse.json([
          item('1', { content: long }),
          item('2', { content: null, attachments: [{ url: '/uploads/x/doc.pdf', filename: 'doc.pdf', content_type: 'application/pdf', size: 2048 }] }),
          item('3', { saved_at: '2020-01-01T00:00:00Z' }),
        ]),
      ),
    );
    show();
    const today = await screen.findByRole('region', { name: "Aujourd'hui" });
    expect(within(today).getByRole('heading')).toHaveTextContent("Aujourd'hui 2");
    expect(screen.getByRole('region', { name: 'Plus ancien' })).toBeInTheDocument();
    expect(within(today).getAllByText(/Quillnest Café/)[0]).toHaveTextContent('🔒 Quillnest Café › #général');
    expect(within(today).getByText(`${'a'.repeat(199)}…`)).toBeInTheDocument();
    await userEvent.click(within(today).getByRole('button', { name: 'Voir plus' }));
    expect(within(today).getByText(long)).toBeInTheDocument();
    expect(within(today).getByRole('button', { name: 'Réduire' })).toBeInTheDocument();
    expect(within(today).getByText(/doc\.pdf/)).toHaveTextContent('doc.pdf 2.0 Ko');
    expect(within(today).getByRole('link', { name: /doc\.pdf/ })).toHaveAttribute('download', 'doc.pdf');
    await userEvent.click(screen.getByRole('tab', { name: 'Images' }));
    expect(screen.getByText('Aucun message de type "image"')).toBeInTheDocument();
  });
});
