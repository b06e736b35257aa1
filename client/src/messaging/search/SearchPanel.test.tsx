import { beforeEach, describe, expect, test, vi } from 'vitest';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { http, HttpResponse } from 'msw';
import { enterDesktopHost, mockService } from '../../test/msw';
import { nextActive } from './searchModel';
import { SearchPanel } from './SearchPanel';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

const msg = (id: string, author: string, content: string, avatar: string | null = null) => ({
  id,
  author_id: id,
  author_username: author,
  author_avatar: avatar,
  content,
  created_at: '2026-03-02T10:00:00Z',
});

let requests: string[] = [];
let answers: Record<string, unknown[]> = {};

beforeEach(() => {
  enterDesktopHost();
  requests = [];
  answers = {};
  const reply = ({ request }: { request: Request }) => {
    const q = new URL(request.url).searchParams.get('q') ?? '';
    requests.push(`${new URL(request.url).pathname.replace('/api', '')}?q=${q}`);
    return HttpResponse.json(answers[q] ?? []);
  };
  service.use(
    http.get(`${API}/servers/:sid/channels/:cid/messages/search`, reply),
    http.get(`${API}/dms/:id/messages/search`, reply),
    http.get(`${API}/user/settings`, () => HttpResponse.json({})),
  );
});

function Where() {
  const loc = useLocation();
  return <output aria-label="adresse">{loc.pathname + loc.search}</output>;
}

function renderPanel(serverId = '1', channelId = '7') {
  const onClose = vi.fn();
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <MemoryRouter initialEntries={['/start']}>
        <Routes>
          <Route path="*" element={<Where />} />
        </Routes>
        <SearchPanel serverId={serverId} channelId={channelId} channelName="général" onClose={onClose} />
      </MemoryRouter>
    </QueryClientProvider>,
  );
  const field = screen.getByRole('searchbox', { name: 'Rechercher des messages dans #général' });
  return { onClose, field, user: userEvent.setup() };
}

describe('search panel', () => {
  test('one character sends nothing and keeps the button disabled; two characters search once, trimmed', async () => {
    const { field, user } = renderPanel();
    expect(field).toHaveAttribute('placeholder', 'Rechercher dans #...');
    expect(screen.getByText('Tapez votre recherche')).toBeInTheDocument();
    expect(screen.getByText('Minimum 2 caractères')).toBeInTheDocument();
    await user.type(field, ' a{Enter}');
    expect(screen.getByRole('button', { name: 'Lancer la recherche' })).toBeDisabled();
    expect(requests).toEqual([]);
    answers['ab'] = [msg('1', 'bob', 'ab')];
    await user.type(field, 'b ');
    expect(screen.getByRole('button', { name: 'Lancer la recherche' })).toBeEnabled();
    await user.click(screen.getByRole('button', { name: 'Lancer la recherche' }));
    expect(await screen.findByText('1 résultat(s)')).toBeInTheDocument();
    expect(requests).toEqual(['/servers/1/channels/7/messages/search?q=ab']);
  });

  test('a result shows the author, the initial for want of an avatar and the marked excerpt; no result says so', async () => {
    const { field, user } = renderPanel();
    answers['bonjour'] = [msg('1', 'bob', '**Bonjour** à tous, BONJOUR', 'https://cdn.test/b.png'), msg('2', 'carol', 'bonjour')];
    await user.type(field, 'bonjour{Enter}');
    const cards = await screen.findAllByRole('option');
    expect(cards.map((c) => c.getAttribute('aria-label'))).toEqual(['Message de bob', 'Message de carol']);
    expect(within(cards[0]!).getAllByText(/bonjour/i, { selector: 'mark' }).map((m) => m.textContent)).toEqual(['Bonjour', 'BONJOUR']);
    expect(cards[0]!.querySelector('img')).toHaveAttribute('src', 'https://cdn.test/b.png');
    expect(within(cards[1]!).getByText('C')).toBeInTheDocument();
    await user.clear(field);
    await user.type(field, 'zut{Enter}');
    expect(await screen.findByText('Aucun résultat pour "zut"')).toBeInTheDocument();
  });

  test('arrows move the active result within the list; Enter opens it in the conversation and closes', async () => {
    const { field, user, onClose } = renderPanel('', '55');
    answers['chat'] = [msg('10', 'bob', 'chat 1'), msg('11', 'bob', 'chat 2')];
    await user.type(field, 'chat{Enter}');
    await screen.findAllByRole('option');
    await user.keyboard('{ArrowUp}');
    expect(field).not.toHaveAttribute('aria-activedescendant');
    await user.keyboard('{ArrowDown}{ArrowDown}{ArrowDown}');
    expect(field).toHaveAttribute('aria-activedescendant', 'search-result-11');
    await user.keyboard('{ArrowUp}');
    expect(field).toHaveAttribute('aria-activedescendant', 'search-result-10');
    await user.keyboard('{Enter}');
    expect(screen.getByRole('status', { name: 'adresse' })).toHaveTextContent('/dms/55?highlight=10');
    expect(onClose).toHaveBeenCalled();
  });

  test('a new list resets the selection, so Enter submits instead of opening a stale result', async () => {
    const { field, user, onClose } = renderPanel();
    answers['chat'] = [msg('10', 'bob', 'chat')];
    answers['chien'] = [msg('20', 'carol', 'chien')];
    await user.type(field, 'chat{Enter}');
    await screen.findByRole('option', { name: 'Message de bob' });
    await user.keyboard('{ArrowDown}');
    expect(field).toHaveAttribute('aria-activedescendant', 'search-result-10');
    await user.clear(field);
    await user.type(field, 'chien');
    await user.click(screen.getByRole('button', { name: 'Lancer la recherche' }));
    await screen.findByRole('option', { name: 'Message de carol' });
    expect(field).not.toHaveAttribute('aria-activedescendant');
    await user.click(field);
    await user.keyboard('{Enter}');
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('status', { name: 'adresse' })).toHaveTextContent('/start');
    await user.keyboard('{ArrowDown}{Enter}');
    expect(screen.getByRole('status', { name: 'adresse' })).toHaveTextContent('/servers/1/channels/7?highlight=20');
  });

  test('a card opens on Space and on click with the channel path; Escape in the field closes the panel', async () => {
    const { field, user, onClose } = renderPanel();
    answers['chat'] = [msg('10', 'bob', 'chat')];
    await user.type(field, 'chat{Enter}');
    const card = await screen.findByRole('option', { name: 'Message de bob' });
    card.focus();
    await user.keyboard(' ');
    expect(screen.getByRole('status', { name: 'adresse' })).toHaveTextContent('/servers/1/channels/7?highlight=10');
    await user.click(field);
    await user.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  test.each([
    [-1, 1, 3, 0],
    [2, 1, 3, 2],
    [0, -1, 3, -1],
    [-1, -1, 3, -1],
    [-1, 1, 0, -1],
  ] as const)('from %i, step %i in %i results: %i', (cur, step, n, next) => {
    expect(nextActive(cur, step, n)).toBe(next);
  });
});
