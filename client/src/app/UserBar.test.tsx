import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { MemoryRouter } from 'react-router';
import toast, { Toaster } from 'react-hot-toast';
import { createQueryClient } from '../core/shell/queryClient';
import { useAuthStore } from '../core/session/authStore';
import { usePresenceStore } from '../core/gateway/presenceStore';
import { mockService } from '../test/msw';
import { UserBar } from './UserBar';

const server = mockService();
const sent: { path: string; body: unknown }[] = [];
let fail = false;

beforeEach(() => {
  sent.length = 0;
  fail = false;
  useAuthStore.setState({ user: { id: '1', username: 'alice', discriminator: '0042', status: 'online', focus_mode: false }, loading: false });
  usePresenceStore.getState().setStatus('1', 'online');
  server.use(
    http.get('/api/user/mentions', () =>
      HttpResponse.json([{ message_id: 'm1', channel_id: '7', server_id: '1', channel_name: 'général', server_name: 'Café', author_username: 'bob', content: '@alice salut', created_at: new Date().toISOString() }]),
    ),
    http.patch('/api/*', async ({ request }) => {
      sent.push({ path: new URL(request.url).pathname, body: await request.json() });
      if (fail) return HttpResponse.json({ error: 'Indisponible' }, { status: 503 });
      return HttpResponse.json(new URL(request.url).pathname.endsWith('focus-mode') ? { focus_mode: (sent.at(-1)!.body as { enabled: boolean }).enabled } : {});
    }),
  );
});

afterEach(() => {
  toast.remove();
  vi.restoreAllMocks();
});

function show() {
  const user = userEvent.setup();
  render(
    <QueryClientProvider client={createQueryClient()}>
      <MemoryRouter>
        <UserBar />
      </MemoryRouter>
      <Toaster />
    </QueryClientProvider>,
  );
  return user;
}

const line = () => document.querySelector('.qn-ub-line');

describe('quick status popover', () => {
  test('sets a status, copies the ID, and closes on Escape', async () => {
    const user = show();
    const writeText = vi.spyOn(navigator.clipboard, 'writeText');
    expect(line()).toHaveTextContent('En ligne');
    await user.click(screen.getByRole('button', { name: /^alice/ }));
    const popover = await screen.findByRole('dialog', { name: 'Statut' });
    await user.click(within(popover).getByRole('button', { name: 'Ne pas déranger' }));
    await waitFor(() => expect(line()).toHaveTextContent('Ne pas déranger'));
    expect(sent).toEqual([{ path: '/api/users/me', body: { status: 'dnd' } }]);
    expect(usePresenceStore.getState().getStatus('1')).toBe('dnd');

    await user.click(within(popover).getByRole('button', { name: 'ID' }));
    expect(writeText).toHaveBeenCalledWith('1');
    expect(await screen.findByText('ID copié !')).toBeInTheDocument();

    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Statut' })).not.toBeInTheDocument();
  });

  test('a refused status keeps the old one and says so', async () => {
    fail = true;
    const user = show();
    await user.click(screen.getByRole('button', { name: /^alice/ }));
    await user.click(within(await screen.findByRole('dialog', { name: 'Statut' })).getByRole('button', { name: 'Invisible' }));
    expect(await screen.findByText('Impossible de changer le statut')).toBeInTheDocument();
    expect(line()).toHaveTextContent('En ligne');
  });

  test('the custom status counts code points, saves on Enter and shows in the bar', async () => {
    const user = show();
    await user.click(screen.getByRole('button', { name: /^alice/ }));
    const popover = await screen.findByRole('dialog', { name: 'Statut' });
    const emoji = within(popover).getByLabelText('Emoji du statut');
    await user.type(emoji, '📅🎧😀');
    // two emoji are four UTF-16 units: a length limit in units would have kept one
    expect(emoji).toHaveValue('📅🎧');
    const text = within(popover).getByLabelText('Statut personnalisé');
    await user.click(text);
    await user.paste(`  ${'😀'.repeat(130)}`);
    expect([...(text as HTMLInputElement).value]).toHaveLength(128);
    await user.clear(text);
    await user.type(text, '  En réunion  {Enter}');
    expect(await screen.findByText('Statut mis à jour')).toBeInTheDocument();
    expect(sent).toEqual([{ path: '/api/user/status', body: { custom_status: 'En réunion', custom_status_emoji: '📅🎧' } }]);
    expect(line()).toHaveTextContent('📅🎧 En réunion');
    expect(screen.queryByRole('dialog', { name: 'Statut' })).not.toBeInTheDocument();
  });
});

test('the bar line falls back to the tag when there is no status at all', () => {
  useAuthStore.setState({ user: { id: '1', username: 'alice', discriminator: '0042' } });
  show();
  expect(line()).toHaveTextContent('#0042');
  expect(line()).toHaveAttribute('data-sensitive', 'blur');
});

test('focus mode flips through the service, and a failure leaves it as it was', async () => {
  const user = show();
  await user.click(screen.getByRole('button', { name: 'Activer mode focus (muet notifications)' }));
  expect(await screen.findByText('Mode focus activé 🔕')).toBeInTheDocument();
  const on = screen.getByRole('button', { name: 'Mode focus actif — cliquer pour désactiver' });
  expect(useAuthStore.getState().user?.focus_mode).toBe(true);
  fail = true;
  await user.click(on);
  expect(await screen.findByText('Erreur')).toBeInTheDocument();
  expect(useAuthStore.getState().user?.focus_mode).toBe(true);
  expect(sent.map((s) => s.body)).toEqual([{ enabled: true }, { enabled: false }]);
});

test('outside a voice channel the microphone and sound switches are off', () => {
  show();
  expect(screen.getAllByRole('button', { name: 'Pas dans un canal vocal' })).toHaveLength(2);
  screen.getAllByRole('button', { name: 'Pas dans un canal vocal' }).forEach((b) => expect(b).toBeDisabled());
});

describe('mentions', () => {
  const wide = window.matchMedia;
  afterEach(() => {
    window.matchMedia = wide;
  });

  test('on a narrow window the panel is a bottom sheet closed by its backdrop', async () => {
    window.matchMedia = (query: string) => ({ ...wide(query), matches: query === '(max-width: 767px)' });
    const user = show();
    await user.click(await screen.findByRole('button', { name: 'Mentions (1)' }));
    const sheet = await screen.findByRole('dialog', { name: 'Mentions récentes' });
    expect(await within(sheet).findByText(/@alice salut/)).toBeInTheDocument();
    await user.click(screen.getByTestId('mentions-sheet-backdrop'));
    expect(screen.queryByRole('dialog', { name: 'Mentions récentes' })).not.toBeInTheDocument();
  });

  test('on a wide window a press outside closes the popover', async () => {
    const user = show();
    await user.click(await screen.findByRole('button', { name: 'Mentions (1)' }));
    expect(await screen.findByText(/@alice salut/)).toBeInTheDocument();
    expect(screen.queryByTestId('mentions-sheet-backdrop')).not.toBeInTheDocument();
    await user.click(document.body);
    expect(screen.queryByText(/@alice salut/)).not.toBeInTheDocument();
  });
});
