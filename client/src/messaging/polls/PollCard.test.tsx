import { afterEach, describe, expect, test, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { http, HttpResponse } from 'msw';
import { enterDesktopHost, mockService } from '../../test/msw';
import { useAuthStore } from '../../core/session/authStore';
import PollCard from './PollCard';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;
const URL_ = `${API}/servers/1/channels/7/polls/p1`;

const poll = (over: Record<string, unknown> = {}) => ({
  question: 'Quel jour ?',
  total_votes: 0,
  ends_at: null,
  creator_id: '1',
  options: [
    { id: 'a', text: 'Lundi', votes: 0, voted: false },
    { id: 'b', text: 'Mardi', votes: 0, voted: false },
  ],
  ...over,
});

function show() {
  enterDesktopHost();
  useAuthStore.setState({ user: { id: '1', username: 'alice' } as never });
  return render(
    <QueryClientProvider client={new QueryClient()}>
      <PollCard serverId="1" channelId="7" pollId="p1" />
    </QueryClientProvider>,
  );
}

afterEach(() => vi.useRealTimers());

describe('poll card', () => {
  test('a failed load draws nothing, without retrying', async () => {
    let calls = 0;
    service.use(http.get(URL_, () => (calls++, HttpResponse.json({ error: 'Sondage introuvable' }, { status: 404 }))));
    const { container } = show();
    expect(screen.getByText('Chargement du sondage...')).toBeInTheDocument();
    await vi.waitFor(() => expect(container).toBeEmptyDOMElement());
    expect(calls).toBe(1);
  });

  test('an open poll offers one button per option and the creator’s close; a vote refetches instead of guessing', async () => {
    let voted = false;
    service.use(
      http.get(URL_, () =>
        HttpResponse.json(voted ? poll({ total_votes: 1, options: [{ id: 'a', text: 'Lundi', votes: 1, voted: true }, { id: 'b', text: 'Mardi', votes: 0, voted: false }] }) : poll()),
      ),
      http.post(`${URL_}/vote`, async ({ request }) => {
        expect(await request.json()).toEqual({ option_ids: ['a'] });
        voted = true;
        return HttpResponse.json({});
      }),
    );
    show();
    await userEvent.click(await screen.findByRole('button', { name: 'Voter pour : Lundi' }));
    expect(await screen.findByText('Vous avez déjà voté.')).toBeInTheDocument();
    expect(screen.getByRole('img', { name: 'Lundi : 100% (1 vote)' })).toBeInTheDocument();
    expect(screen.getByRole('img', { name: 'Mardi : 0% (0 votes)' }).firstElementChild).toHaveStyle({ width: '0%' });
    expect(screen.getByText('Votre vote :')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Voter pour/ })).toBeNull();
    expect(screen.getByRole('button', { name: 'Terminer le sondage' })).toBeInTheDocument();
  });

  test('a poll whose end has passed shows results and the ended footer though the user never voted', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true, now: new Date('2026-12-14T12:00:00Z') });
    service.use(http.get(URL_, () => HttpResponse.json(poll({ ends_at: '2026-12-14T11:59:00Z' }))));
    show();
    expect(await screen.findByText('Ce sondage est terminé.')).toBeInTheDocument();
    expect(screen.getByText('Terminé')).toBeInTheDocument();
    expect(screen.getAllByText('0%')).toHaveLength(2);
    expect(screen.queryByRole('button', { name: /Voter pour/ })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Terminer le sondage' })).toBeNull();
  });

  test('an open poll with an end time says when it ends', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true, now: new Date('2026-12-14T12:00:00Z') });
    service.use(http.get(URL_, () => HttpResponse.json(poll({ ends_at: '2026-12-14T15:00:30Z', creator_id: '2' }))));
    show();
    expect(await screen.findByText('Se termine dans 3 heures')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Terminer le sondage' })).toBeNull();
  });
});
