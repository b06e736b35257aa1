import { act, fireEvent, render, screen } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router';
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { mockService } from '../../test/msw';
import CommandPalette from './CommandPalette';

const server = mockService();

function renderPalette() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <MemoryRouter>
        <CommandPalette open onClose={() => {}} />
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

describe('command palette search', () => {
  let searched: string[];
  beforeEach(() => {
    searched = [];
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    server.use(
      http.get('/api/servers', () => HttpResponse.json([{ id: 's1', name: 'Quillnest Café', icon: null, owner_id: '1' }])),
      http.get('/api/search', ({ request }) => {
        searched.push(new URL(request.url).searchParams.get('q') ?? '');
        return HttpResponse.json({ messages: [], users: [{ id: 'u2', username: 'bob', status: 'online' }], channels: [] });
      }),
    );
  });
  afterEach(() => vi.useRealTimers());

  const type = (text: string) => fireEvent.change(screen.getByRole('textbox', { name: 'Palette de commandes' }), { target: { value: text } });

  test('searches 200 ms after the last key, only from two characters, once per settled text', async () => {
    renderPalette();
    type('b');
    await act(async () => vi.advanceTimersByTimeAsync(300));
    expect(searched).toEqual([]);

    type('bo');
    await act(async () => vi.advanceTimersByTimeAsync(150));
    type('bob');
    await act(async () => vi.advanceTimersByTimeAsync(199));
    expect(searched).toEqual([]);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    // the answer arrives through the cache's own timers
    for (let i = 0; i < 20 && !screen.queryByText('@bob'); i++) await act(() => vi.advanceTimersByTimeAsync(10));
    expect(screen.getByText('@bob')).toBeTruthy();
    expect(searched).toEqual(['bob']);
    expect(screen.getByText('En ligne')).toBeTruthy();
  });

  test('the clear button empties the text and the actions come back', async () => {
    renderPalette();
    type('amis');
    await act(async () => vi.advanceTimersByTimeAsync(200));
    expect(screen.queryByText('Paramètres')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Effacer la recherche' }));
    await act(async () => vi.advanceTimersByTimeAsync(200));
    expect(screen.getByText('Paramètres')).toBeTruthy();
    expect(screen.getByRole('dialog', { name: 'Palette de commandes' })).toBeTruthy();
  });
});
