import { beforeEach, describe, expect, test, vi } from 'vitest';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { Toaster } from 'react-hot-toast';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../../core/session/authStore';
import { useGatewayStore } from '../../core/gateway/gateway';
import { useDraftsStore } from '../draftsStore';
import { mockService } from '../../test/msw';
import { RECENT_EMOJIS_KEY } from '../pickers/recentEmojis';
import { MessageInput, type MessageInputProps } from './MessageInput';

const server = mockService();
let stickers: { id: string; name: string; url: string }[] = [];
let uploads: FormData[] = [];

function setup(props: Partial<MessageInputProps> = {}) {
  const all: MessageInputProps = { channelId: '7', serverId: '1', onSend: vi.fn(), replyTo: null, onCancelReply: vi.fn(), sending: false, ...props };
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <MessageInput {...all} />
      <Toaster />
    </QueryClientProvider>,
  );
  const box = () => screen.getByRole('textbox', { name: 'Envoyer un message' }) as HTMLTextAreaElement;
  return { props: all, box, user: userEvent.setup() };
}

beforeEach(() => {
  useAuthStore.setState({ user: { id: '1', username: 'alice' } });
  useGatewayStore.setState({ send: vi.fn() });
  useDraftsStore.setState({ drafts: {} });
  localStorage.removeItem(RECENT_EMOJIS_KEY);
  stickers = [];
  uploads = [];
  server.use(
    http.get('/api/servers/1/commands', () => HttpResponse.json([])),
    http.get('/api/servers/1/emojis', () =>
      HttpResponse.json([
        { id: 'e1', name: 'quillnest', url: '/uploads/e1/quillnest.svg' },
        { id: 'e2', name: 'cafe', url: '/uploads/e2/cafe.svg' },
      ]),
    ),
    http.get('/api/servers/1/stickers', () => HttpResponse.json(stickers)),
    http.post('/api/servers/1/stickers', async ({ request }) => {
      const form = await request.formData();
      uploads.push(form);
      if (form.get('name') === 'refusé') return HttpResponse.json({ error: 'Permission refusée' }, { status: 403 });
      stickers = [...stickers, { id: 's1', name: String(form.get('name')), url: '/uploads/s1/sticker.png' }];
      return HttpResponse.json(stickers.at(-1), { status: 201 });
    }),
  );
  // Tenor cannot be reached from the tests
  vi.spyOn(window, 'fetch').mockRejectedValue(new TypeError('Failed to fetch'));
});

describe('emoji picker', () => {
  test('the emoji goes in at the caret and heads the recent list next time', async () => {
    const { box, user } = setup();
    await user.type(box(), 'ac{ArrowLeft}');
    await user.click(screen.getByRole('button', { name: 'Emoji' }));
    const picker = await screen.findByRole('dialog', { name: 'Emoji' });
    expect(within(picker).queryByRole('group', { name: 'Récents' })).toBeNull();
    await user.click(within(within(picker).getByRole('group', { name: 'Smileys' })).getByRole('button', { name: '😂' }));
    expect(screen.queryByRole('dialog', { name: 'Emoji' })).toBeNull();
    expect(box().value).toBe('a😂c');
    await user.click(screen.getByRole('button', { name: 'Emoji' }));
    const recent = await screen.findByRole('group', { name: 'Récents' });
    expect(within(recent).getAllByRole('button').map((b) => b.textContent)).toEqual(['😂']);
  });

  test('categories switch by tab; a search by shortcode name finds the emoji; nothing found says so', async () => {
    const { user } = setup();
    await user.click(screen.getByRole('button', { name: 'Emoji' }));
    const picker = await screen.findByRole('dialog', { name: 'Emoji' });
    await user.click(within(picker).getByRole('tab', { name: 'Nourriture' }));
    expect(within(picker).getByRole('group', { name: 'Nourriture' })).toBeInTheDocument();
    await user.type(within(picker).getByRole('searchbox', { name: 'Rechercher un emoji...' }), 'pizza');
    expect(within(within(picker).getByRole('group', { name: 'Résultats' })).getAllByRole('button').map((b) => b.textContent)).toEqual(['🍕']);
    await user.type(within(picker).getByRole('searchbox'), 'zzz');
    expect(within(picker).getByText('Aucun résultat')).toBeInTheDocument();
  });

  test('the server tab counts and offers the custom emojis as ":name:", which are not recorded', async () => {
    const { box, user } = setup();
    await user.click(screen.getByRole('button', { name: 'Emoji' }));
    const picker = await screen.findByRole('dialog', { name: 'Emoji' });
    await user.click(within(picker).getByRole('tab', { name: 'Serveur' }));
    await user.click(await within(picker).findByRole('button', { name: ':cafe:' }));
    expect(box().value).toBe(':cafe:');
    expect(localStorage.getItem(RECENT_EMOJIS_KEY)).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Emoji' }));
    expect(await screen.findByRole('tab', { name: 'Serveur (2)' })).toBeInTheDocument();
  });

  test('Escape closes the picker and gives the focus back to its button', async () => {
    const { user } = setup();
    await user.click(screen.getByRole('button', { name: 'Emoji' }));
    await screen.findByRole('dialog', { name: 'Emoji' });
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Emoji' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Emoji' })).toHaveFocus();
  });
});

describe('GIF picker', () => {
  test('unreachable Tenor: demo tiles; a tile goes at once with the reply target, the text stays', async () => {
    const reply = { id: '42', author_username: 'bob', content: 'salut' };
    const { box, props, user } = setup({ replyTo: reply });
    await user.type(box(), 'brouillon');
    await user.click(screen.getByRole('button', { name: 'GIF' }));
    const picker = await screen.findByRole('dialog', { name: 'GIF' });
    expect(await within(picker).findByText('Mode démo — Tenor inaccessible')).toBeInTheDocument();
    await user.keyboard('{Tab}');
    await user.click(within(picker).getByRole('button', { name: '🔥 Feu' }));
    expect(props.onSend).toHaveBeenCalledWith('🔥 Feu', '42', undefined, null);
    expect(props.onCancelReply).toHaveBeenCalled();
    expect(box().value).toBe('brouillon');
    expect(screen.queryByRole('dialog', { name: 'GIF' })).toBeNull();
  });

  test('/giphy opens the GIF picker and empties the composer', async () => {
    const { box, props, user } = setup();
    await user.type(box(), '/giphy chat{Escape}{Enter}');
    expect(await screen.findByRole('dialog', { name: 'GIF' })).toBeInTheDocument();
    expect(screen.getByRole('searchbox', { name: 'Chercher un GIF...' })).toHaveValue('chat');
    expect(box().value).toBe('');
    expect(props.onSend).not.toHaveBeenCalled();
  });
});

describe('sticker picker', () => {
  test('a global sticker goes at once in the emoji form; a direct conversation has no server tab', async () => {
    const { props, user } = setup({ serverId: '' });
    await user.click(screen.getByRole('button', { name: 'Stickers' }));
    const picker = await screen.findByRole('dialog', { name: 'Stickers' });
    expect(within(picker).queryByRole('tab', { name: 'Serveur' })).toBeNull();
    await user.click(within(picker).getByRole('tab', { name: 'Animaux' }));
    await user.click(within(picker).getByRole('button', { name: 'fox' }));
    expect(props.onSend).toHaveBeenCalledWith('[sticker:🦊:fox]', undefined, undefined, null);
  });

  test('server tab: empty text, an upload that counts, then the sticker goes in the image form; a refusal shows the service error', async () => {
    const { props, user } = setup();
    await user.click(screen.getByRole('button', { name: 'Stickers' }));
    const picker = await screen.findByRole('dialog', { name: 'Stickers' });
    expect(await within(picker).findByText('Aucun sticker — les admins peuvent en ajouter via le bouton ci-dessous.')).toBeInTheDocument();
    expect(within(picker).getByText('0/60')).toBeInTheDocument();
    await user.click(within(picker).getByRole('button', { name: 'Ajouter' }));
    expect(within(picker).getByText('PNG / WEBP / GIF — max 512KB')).toBeInTheDocument();
    const png = new File([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], 'chat.png', { type: 'image/png' });
    await user.type(within(picker).getByRole('textbox', { name: 'Nom du sticker' }), 'refusé');
    await user.upload(within(picker).getByLabelText('Fichier du sticker'), png);
    await user.click(within(picker).getByRole('button', { name: 'Uploader' }));
    expect(await screen.findByText('Permission refusée')).toBeInTheDocument();
    await user.clear(within(picker).getByRole('textbox', { name: 'Nom du sticker' }));
    await user.type(within(picker).getByRole('textbox', { name: 'Nom du sticker' }), 'chat');
    await user.click(within(picker).getByRole('button', { name: 'Uploader' }));
    expect(await screen.findByText('Sticker ajouté')).toBeInTheDocument();
    expect(uploads.map((f) => [f.get('name'), (f.get('file') as File).size])).toEqual([
      ['refusé', 4],
      ['chat', 4],
    ]);
    await waitFor(() => expect(within(picker).getByText('1/60')).toBeInTheDocument());
    await user.click(within(picker).getByRole('button', { name: 'chat' }));
    expect(props.onSend).toHaveBeenCalledWith('[sticker:chat](/uploads/s1/sticker.png)', undefined, undefined, null);
  });
});
