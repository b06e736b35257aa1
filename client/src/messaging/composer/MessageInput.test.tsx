import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { Toaster } from 'react-hot-toast';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../../core/session/authStore';
import { useGatewayStore } from '../../core/gateway/gateway';
import { useMessageStore } from '../messageStore';
import { mockService } from '../../test/msw';
import { useDraftsStore } from '../draftsStore';
import { MessageInput, type MessageInputProps } from './MessageInput';

const server = mockService();

function setup(props: Partial<MessageInputProps> = {}) {
  const all: MessageInputProps = {
    channelId: '7',
    serverId: '1',
    onSend: vi.fn(),
    onEdit: vi.fn(),
    replyTo: null,
    onCancelReply: vi.fn(),
    sending: false,
    ...props,
  };
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const ui = (p: MessageInputProps) => (
    <QueryClientProvider client={client}>
      <MessageInput {...p} />
      <Toaster />
    </QueryClientProvider>
  );
  const view = render(ui(all));
  const box = () => screen.getByRole('textbox', { name: 'Envoyer un message' }) as HTMLTextAreaElement;
  return { ...view, props: all, box, rerenderWith: (p: Partial<MessageInputProps>) => view.rerender(ui({ ...all, ...p })) };
}

const gatewaySend = vi.fn();
beforeEach(() => {
  useAuthStore.setState({ user: { id: '1', username: 'alice' } });
  useGatewayStore.setState({ send: gatewaySend });
  useDraftsStore.setState({ drafts: {} });
  useMessageStore.setState({ messagesByChannel: {} });
  gatewaySend.mockReset();
  server.use(
    http.get('/api/servers/1/commands', () => HttpResponse.json([])),
    http.get('/api/servers/1/emojis', () => HttpResponse.json([])),
  );
});
afterEach(() => vi.useRealTimers());

describe('typing and sending', () => {
  test('Enter sends the trimmed text with the reply target; Shift+Enter breaks the line; the composer then empties', async () => {
    const user = userEvent.setup();
    const reply = { id: '42', author_username: 'bob', content: 'x'.repeat(100) };
    const { props, box } = setup({ replyTo: reply });
    expect(screen.getByText('x'.repeat(80))).toBeInTheDocument();
    await user.type(box(), '  salut{Shift>}{Enter}{/Shift}toi ');
    expect(box().value).toBe('  salut\ntoi ');
    expect(useDraftsStore.getState().drafts['7']).toBe('  salut\ntoi ');
    await user.keyboard('{Enter}');
    expect(props.onSend).toHaveBeenCalledWith('salut\ntoi', '42', undefined, null);
    expect(props.onCancelReply).toHaveBeenCalled();
    expect(box().value).toBe('');
    expect(useDraftsStore.getState().drafts['7']).toBeUndefined();
    expect(box()).toHaveFocus();
  });

  test('nothing is sent while sending, nor a blank text', async () => {
    const user = userEvent.setup();
    const { props, box, rerenderWith } = setup();
    await user.type(box(), '   {Enter}');
    expect(screen.getByRole('button', { name: 'Envoyer le message' })).toBeDisabled();
    rerenderWith({ sending: true });
    await user.type(box(), 'salut{Enter}');
    expect(props.onSend).not.toHaveBeenCalled();
    expect(box().value).toBe('   salut');
  });

  test('4001 characters after trimming are refused with a toast and kept; the counter says how many are too many', async () => {
    const { props, box } = setup();
    fireEvent.change(box(), { target: { value: ` ${'a'.repeat(4001)} ` } });
    expect(screen.getByText('3 caractères en trop')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Envoyer le message' })).toBeDisabled();
    fireEvent.keyDown(box(), { key: 'Enter' });
    expect(await screen.findByText('Message trop long : 4001/4000 caractères')).toBeInTheDocument();
    expect(props.onSend).not.toHaveBeenCalled();
    expect(box().value).toHaveLength(4003);
    fireEvent.change(box(), { target: { value: 'a'.repeat(4000) } });
    expect(screen.getByText('0 restant')).toBeInTheDocument();
    fireEvent.keyDown(box(), { key: 'Enter' });
    expect(props.onSend).toHaveBeenCalledWith('a'.repeat(4000), undefined, undefined, null);
  });

  test.each([
    ['/me danse', '*danse*'],
    ['/me', '/me'],
    ['/clap a b', 'a 👏 b 👏'],
  ])('%s is sent as %s', async (typed, sent) => {
    const { props, box } = setup();
    fireEvent.change(box(), { target: { value: typed } });
    // the send button: Enter would pick the open command popup's entry
    fireEvent.click(screen.getByRole('button', { name: 'Envoyer le message' }));
    expect(props.onSend).toHaveBeenCalledWith(sent, undefined, undefined, null);
  });

  test('typing notices are at least 3 s apart', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    const { box } = setup();
    const type = (v: string) => fireEvent.change(box(), { target: { value: v } });
    type('a');
    act(() => vi.advanceTimersByTime(2999));
    type('ab');
    expect(gatewaySend).toHaveBeenCalledTimes(1);
    expect(gatewaySend).toHaveBeenCalledWith({ type: 'TYPING_START', channel_id: '7' });
    act(() => vi.advanceTimersByTime(1));
    type('abc');
    expect(gatewaySend).toHaveBeenCalledTimes(2);
  });
});

describe('edit mode', () => {
  const messages = [
    { id: '10', channel_id: '7', author_id: '1', content: 'ancien', created_at: '2026-01-01T10:00:00Z' },
    { id: '11', channel_id: '7', author_id: '1', content: 'dernier', created_at: '2026-01-01T11:00:00Z' },
    { id: '12', channel_id: '7', author_id: '1', type: 'system', content: 'a rejoint', created_at: '2026-01-01T12:00:00Z' },
    { id: '13', channel_id: '7', author_id: '2', content: 'de bob', created_at: '2026-01-01T13:00:00Z' },
  ];

  test('ArrowUp in an empty composer edits the newest own message; Enter saves it; Escape leaves', async () => {
    useMessageStore.setState({ messagesByChannel: { '7': messages } });
    const user = userEvent.setup();
    const { props, box } = setup();
    await user.click(box());
    await user.keyboard('{ArrowUp}');
    expect(box().value).toBe('dernier');
    expect(screen.getByText('Édition du message')).toBeInTheDocument();
    await user.keyboard(' corrigé{Enter}');
    expect(props.onEdit).toHaveBeenCalledWith('11', 'dernier corrigé');
    expect(props.onSend).not.toHaveBeenCalled();
    expect(box().value).toBe('');

    await user.keyboard('{ArrowUp}');
    expect(screen.getByRole('button', { name: "Annuler l'édition" })).toBeInTheDocument();
    await user.keyboard('{Escape}');
    expect(box().value).toBe('');
    expect(screen.queryByText('Édition du message')).not.toBeInTheDocument();
  });

  test('with text present ArrowUp only moves the caret', async () => {
    useMessageStore.setState({ messagesByChannel: { '7': messages } });
    const user = userEvent.setup();
    const { box } = setup();
    await user.type(box(), 'brouillon{ArrowUp}');
    expect(box().value).toBe('brouillon');
    expect(screen.queryByText('Édition du message')).not.toBeInTheDocument();
  });
});

describe('autocompletion popups', () => {
  test('":sm" lists smile first; arrows move, Enter inserts the emoji, Escape closes', async () => {
    const user = userEvent.setup();
    const { box } = setup();
    await user.type(box(), 'ok :s');
    expect(screen.queryByRole('listbox')).not.toBeInTheDocument();
    await user.type(box(), 'm');
    const list = screen.getByRole('listbox', { name: 'Emoji — :sm' });
    const options = () => screen.getAllByRole('option');
    expect(options()[0]).toHaveTextContent(':smile:');
    expect(options()[0]).toHaveAttribute('aria-selected', 'true');
    await user.keyboard('{ArrowUp}{ArrowDown}');
    expect(options()[1]).toHaveAttribute('aria-selected', 'true');
    await user.keyboard('{Enter}');
    expect(box().value).toBe('ok 😏 ');
    expect(list).not.toBeInTheDocument();

    await user.type(box(), ':ta');
    expect(screen.getByRole('listbox', { name: 'Emoji — :ta' })).toBeInTheDocument();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('listbox')).not.toBeInTheDocument();
    expect(box().value).toBe('ok 😏 :ta');
  });

  test('"@" alone asks nothing; a letter searches the members and Tab completes the name', async () => {
    const queries: string[] = [];
    server.use(
      http.get('/api/users/search', ({ request }) => {
        queries.push(new URL(request.url).search);
        return HttpResponse.json([{ id: '3', username: 'carol', avatar: null, discriminator: '1003' }]);
      }),
    );
    const user = userEvent.setup();
    const { box } = setup();
    await user.type(box(), 'salut @');
    expect(screen.queryByRole('listbox')).not.toBeInTheDocument();
    await user.type(box(), 'c');
    expect(await screen.findByRole('listbox', { name: 'Membres — @c' })).toHaveTextContent('carol#1003');
    expect(queries).toEqual(['?q=c&server_id=1']);
    await user.keyboard('{Tab}');
    expect(box().value).toBe('salut @carol ');
  });

  test('a failed member search shows no popup', async () => {
    server.use(http.get('/api/users/search', () => HttpResponse.json({ error: 'x' }, { status: 500 })));
    const user = userEvent.setup();
    const { box } = setup();
    await user.type(box(), '@bo');
    await waitFor(() => expect(screen.queryByRole('listbox')).not.toBeInTheDocument());
  });

  test('channels and commands: "#g" completes a channel; choosing /shrug sends it at once', async () => {
    server.use(
      http.get('/api/servers/1', () => HttpResponse.json({ id: '1', channels: [{ id: '7', name: 'général' }, { id: '9', name: 'gaming' }] })),
      http.get('/api/servers/1/commands', () => HttpResponse.json([{ name: 'meteo', description: 'Météo', bot_name: 'Météo' }])),
    );
    const user = userEvent.setup();
    const { box, props } = setup();
    await user.type(box(), 'va sur #ga');
    expect(await screen.findByRole('listbox', { name: 'Canaux — #ga' })).toHaveTextContent('#gaming');
    await user.keyboard('{Enter}');
    expect(box().value).toBe('va sur #gaming ');

    fireEvent.change(box(), { target: { value: '/' } });
    expect(await screen.findByText('BOT · Météo')).toBeInTheDocument();
    fireEvent.change(box(), { target: { value: '/shr' } });
    await user.keyboard('{Enter}');
    expect(props.onSend).toHaveBeenCalledWith('¯\\_(ツ)_/¯', undefined, undefined, null);
    expect(box().value).toBe('');
  });
});

describe('formatting', () => {
  test('Ctrl+B wraps the selection, with nothing selected it inserts "texte"; the link box builds a link', async () => {
    const user = userEvent.setup();
    const { box } = setup();
    await user.type(box(), 'un mot');
    box().setSelectionRange(3, 6);
    await user.keyboard('{Control>}b{/Control}');
    expect(box().value).toBe('un **mot**');
    box().setSelectionRange(10, 10);
    await user.keyboard('{Control>}{Shift>}x{/Shift}{/Control}');
    expect(box().value).toBe('un **mot**~~texte~~');

    box().setSelectionRange(5, 8);
    await user.click(screen.getByRole('button', { name: 'Lien (Ctrl+K)' }));
    const url = screen.getByRole('textbox', { name: 'URL' });
    expect(url).toHaveValue('https://');
    await user.click(screen.getByRole('button', { name: 'OK' }));
    expect(url).toBeInTheDocument();
    await user.type(url, 'q.test{Enter}');
    expect(box().value).toBe('un **[mot](https://q.test)**~~texte~~');
  });
});

describe('drafts and attachments', () => {
  test('each channel shows its own draft; a draft put back after a failed send refills the empty composer', async () => {
    const user = userEvent.setup();
    const { box, rerenderWith } = setup();
    await user.type(box(), 'pour sept');
    rerenderWith({ channelId: '8' });
    expect(box().value).toBe('');
    await user.type(box(), 'pour huit');
    rerenderWith({ channelId: '7' });
    expect(box().value).toBe('pour sept');
    await user.keyboard('{Enter}');
    expect(box().value).toBe('');
    act(() => useDraftsStore.getState().setDraft('7', 'pour sept'));
    expect(box().value).toBe('pour sept');
  });

  test('a file pasted anywhere becomes an attachment and goes out with the message', async () => {
    const { box, props } = setup();
    const png = new File([new Uint8Array(10)], 'capture.png', { type: 'image/png' });
    const paste = new Event('paste', { bubbles: true, cancelable: true });
    Object.defineProperty(paste, 'clipboardData', { value: { items: [{ kind: 'file', getAsFile: () => png }], files: [png] } });
    document.body.dispatchEvent(paste);
    expect(paste.defaultPrevented).toBe(true);
    expect(await screen.findByText('capture.png')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Envoyer le message' })).toBeEnabled();
    fireEvent.keyDown(box(), { key: 'Enter' });
    expect(props.onSend).toHaveBeenCalledWith('', undefined, [{ file: png, ttlHours: null }], null);
    expect(screen.queryByText('capture.png')).not.toBeInTheDocument();
  });

  test('files over 50 MiB are refused by name, the others kept; videos get a lifetime of 24 hours', async () => {
    const user = userEvent.setup();
    const { box, props } = setup();
    const big = new File(['x'], 'film.mkv');
    Object.defineProperty(big, 'size', { value: 52_428_801 });
    const clip = new File(['v'], 'clip.mp4', { type: 'video/mp4' });
    const input = document.querySelector('input[type=file]') as HTMLInputElement;
    await user.upload(input, [big, clip]);
    expect(await screen.findByText('film.mkv dépasse la limite de 50 Mo')).toBeInTheDocument();
    expect(screen.getByText('TTL vidéos configuré par fichier')).toBeInTheDocument();
    await user.selectOptions(screen.getByRole('combobox', { name: 'Durée de vie' }), '7 jours');
    await user.click(screen.getByRole('button', { name: 'Message éphémère' }));
    await user.click(screen.getByRole('radio', { name: '5 minutes' }));
    expect(screen.getByRole('button', { name: 'Message éphémère : 5 minutes' })).toBeInTheDocument();
    await user.type(box(), 'vidéo{Enter}');
    expect(props.onSend).toHaveBeenCalledWith('vidéo', undefined, [{ file: clip, ttlHours: 168 }], 300);
  });

  test('without a recorder the voice button explains it and nothing breaks', async () => {
    const user = userEvent.setup();
    setup();
    const button = screen.getByRole('button', { name: 'Enregistrer un message vocal' });
    expect(button).toHaveAttribute('title', "Message vocal : l'enregistrement audio n'est pas disponible ici");
    await user.click(button);
    expect(await screen.findByText("L'enregistrement audio n'est pas disponible ici")).toBeInTheDocument();
  });
});

describe('two composers on the page (split view)', () => {
  const png = new File([new Uint8Array(10)], 'capture.png', { type: 'image/png' });
  const withFiles = (e: Event, key: 'clipboardData' | 'dataTransfer') =>
    Object.defineProperty(e, key, { value: { items: [{ kind: 'file', getAsFile: () => png }], files: [png], types: ['Files'] } });

  function setupTwo() {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const common = { serverId: '1', onSend: vi.fn(), replyTo: null, onCancelReply: vi.fn(), sending: false };
    render(
      <QueryClientProvider client={client}>
        <input aria-label="Rechercher un membre…" />
        <MessageInput {...common} channelId="7" placeholder="Message dans #général" />
        <aside>
          <MessageInput {...common} channelId="8" placeholder="Message dans #dev" />
        </aside>
        <Toaster />
      </QueryClientProvider>,
    );
    const area = (name: string) => screen.getByRole('textbox', { name }) as HTMLTextAreaElement;
    const pending = (name: string) => within(area(name).closest('.qn-composer') as HTMLElement).queryAllByText('capture.png');
    return { main: area('Message dans #général'), split: area('Message dans #dev'), search: screen.getByRole('textbox', { name: 'Rechercher un membre…' }), pending };
  }

  test.each([
    ['the main text area', 'main', 'Message dans #général'],
    ['the split text area', 'split', 'Message dans #dev'],
    ['the page, nothing focused', 'body', 'Message dans #général'],
    ['another field', 'search', 'Message dans #général'],
  ] as const)('an image pasted into %s is attached once, to %s', async (_, where, taker) => {
    const { main, split, search, pending } = setupTwo();
    const target = { main, split, search, body: document.body }[where];
    target.focus();
    const paste = withFiles(new Event('paste', { bubbles: true, cancelable: true }), 'clipboardData');
    target.dispatchEvent(paste);
    expect(paste.defaultPrevented).toBe(true);
    await waitFor(() => expect(pending(taker)).toHaveLength(1));
    const other = taker === 'Message dans #général' ? 'Message dans #dev' : 'Message dans #général';
    expect(pending(other)).toHaveLength(0);
    expect(main.value + split.value).toBe('');
  });

  test('a paste another handler already took attaches nothing', async () => {
    const { pending } = setupTwo();
    const takeFirst = (e: Event) => e.preventDefault();
    window.addEventListener('paste', takeFirst, { capture: true });
    try {
      document.body.dispatchEvent(withFiles(new Event('paste', { bubbles: true, cancelable: true }), 'clipboardData'));
      // the document listeners run synchronously: had one taken it, its batch would already be on the way
      await act(async () => {});
      expect(pending('Message dans #général')).toHaveLength(0);
      expect(pending('Message dans #dev')).toHaveLength(0);
    } finally {
      window.removeEventListener('paste', takeFirst, { capture: true });
    }
  });

  test('files dragged over the window show one overlay, and a drop outside the composers goes to the main one', async () => {
    const { pending } = setupTwo();
    act(() => {
      window.dispatchEvent(withFiles(new Event('dragenter', { bubbles: true }), 'dataTransfer'));
    });
    expect(screen.getAllByText('Déposez vos fichiers ici')).toHaveLength(1);
    const drop = withFiles(new Event('drop', { bubbles: true, cancelable: true }), 'dataTransfer');
    act(() => {
      document.body.dispatchEvent(drop);
    });
    expect(drop.defaultPrevented).toBe(true);
    expect(screen.queryByText('Déposez vos fichiers ici')).not.toBeInTheDocument();
    await waitFor(() => expect(pending('Message dans #général')).toHaveLength(1));
    expect(pending('Message dans #dev')).toHaveLength(0);
  });
});
