import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes } from 'react-router';
import { http, HttpResponse } from 'msw';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { mockService } from '../../test/msw';
import QuickSwitcher from './QuickSwitcher';

const server = mockService();

function renderSwitcher() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const onClose = vi.fn();
  render(
    <QueryClientProvider client={client}>
      <MemoryRouter initialEntries={['/friends']}>
        <Routes>
          <Route path="/friends" element={<QuickSwitcher onClose={onClose} />} />
          <Route path="*" element={<p>ailleurs</p>} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
  return { onClose, field: screen.getByRole('textbox') };
}

describe('quick switcher', () => {
  let searched: string[];
  beforeEach(() => {
    localStorage.clear();
    searched = [];
    server.use(
      http.get('/api/servers', () => HttpResponse.json([])),
      http.get('/api/dms', () => HttpResponse.json([{ id: 'd1', username: 'bob' }])),
      http.get('/api/search', ({ request }) => {
        const q = new URL(request.url).searchParams.get('q') ?? '';
        searched.push(q);
        return HttpResponse.json({ messages: [], users: q === 'ab' ? [{ id: 'u9', username: 'abel', avatar: null }] : [], channels: [] });
      }),
    );
  });

  test('"?a" waits, "?ab" searches and lists people; nothing found says so', async () => {
    const { field } = renderSwitcher();
    fireEvent.change(field, { target: { value: '?a' } });
    expect(screen.getByText('Tapez votre recherche...')).toBeTruthy();
    expect(field.getAttribute('placeholder')).toBe('? Rechercher messages, utilisateurs, canaux...');
    fireEvent.change(field, { target: { value: '?ab' } });
    expect(await screen.findByText('abel')).toBeTruthy();
    expect(screen.getByText('Utilisateurs')).toBeTruthy();
    fireEvent.change(field, { target: { value: '?zz' } });
    expect(await screen.findByText('Aucun résultat')).toBeTruthy();
    expect(searched).not.toContain('a');
  });

  test('opening a row closes the switcher and puts the text first in the history', async () => {
    localStorage.setItem('qn_search_history', JSON.stringify(['vieux']));
    const { field, onClose } = renderSwitcher();
    expect(screen.getByText('Recherches récentes')).toBeTruthy();
    fireEvent.change(field, { target: { value: 'bo' } });
    fireEvent.click(await screen.findByRole('option', { name: /bob/ }));
    expect(await screen.findByText('ailleurs')).toBeTruthy();
    expect(onClose).toHaveBeenCalled();
    expect(JSON.parse(localStorage.getItem('qn_search_history')!)).toEqual(['bo', 'vieux']);
  });

  test('history entries: ✕ removes one, a click fills the field, "Effacer tout" empties the key', async () => {
    localStorage.setItem('qn_search_history', JSON.stringify(['un', 'deux']));
    const { field } = renderSwitcher();
    fireEvent.click(screen.getByRole('button', { name: 'Retirer un' }));
    expect(JSON.parse(localStorage.getItem('qn_search_history')!)).toEqual(['deux']);
    fireEvent.click(screen.getByRole('button', { name: 'deux' }));
    expect((field as HTMLInputElement).value).toBe('deux');
    fireEvent.change(field, { target: { value: '' } });
    fireEvent.click(screen.getByRole('button', { name: 'Effacer tout' }));
    expect(localStorage.getItem('qn_search_history')).toBeNull();
    await waitFor(() => expect(screen.queryByText('Recherches récentes')).toBeNull());
  });
});
