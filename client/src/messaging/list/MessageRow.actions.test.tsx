import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter } from 'react-router';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import toast, { Toaster } from 'react-hot-toast';
import { http, HttpResponse, delay } from 'msw';
import { useAuthStore } from '../../core/session/authStore';
import { useMessageStore, type Message } from '../messageStore';
import { useUnreadStore } from '../../core/notifications/unreadStore';
import { enterDesktopHost, mockService } from '../../test/msw';
import { messageCalls } from '../messageApi';
import { MessageList, type MessageListProps } from './MessageList';

const server = mockService();
const CH = '7';
const ME = 'u1';
const at = (min: number) => new Date(Date.UTC(2026, 2, 1, 8) + min * 600_000).toISOString();

const img = (id: string) => ({ id, url: `/uploads/${id}/${id}.png`, filename: `${id}.png`, content_type: 'image/png', size: 10 });
const base: Message[] = [
  { id: 'm1', channel_id: CH, author_id: 'u2', author_username: 'bob', content: 'Hello everyone', created_at: at(0), reactions: [{ emoji: '👍', count: 2, me: false }] },
  { id: 'm2', channel_id: CH, author_id: ME, author_username: 'alice', content: 'à moi', created_at: at(1), edited_at: at(2) },
];

interface Mount {
  messages?: Message[];
  settings?: Record<string, unknown>;
  props?: Partial<MessageListProps>;
}
function mount({ messages = base, settings = {}, props = {} }: Mount = {}) {
  useMessageStore.getState().addMessages(CH, messages);
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  queries.setQueryData(['user-settings'], settings);
  queries.setQueryData(['custom_emojis', props.serverId ?? '1'], []);
  const all: MessageListProps = {
    channelId: CH,
    serverId: '1',
    onDeleteMessage: vi.fn(),
    onEditMessage: vi.fn(),
    onAddReaction: vi.fn(),
    onReply: vi.fn(),
    onLoadMore: async () => false,
    ...props,
  };
  const view = render(
    <QueryClientProvider client={queries}>
      <MemoryRouter>
        <MessageList {...all} />
      </MemoryRouter>
      <Toaster />
    </QueryClientProvider>,
  );
  return { ...view, props: all };
}
const row = (id: string) => document.getElementById(`msg-${id}`)!;
const hover = (id: string) => fireEvent.mouseEnter(row(id));
const toolbarNames = (id: string) =>
  within(within(row(id)).getByRole('toolbar'))
    .getAllByRole('button')
    .map((b) => b.getAttribute('aria-label'));

beforeEach(() => {
  useAuthStore.setState({ user: { id: ME, username: 'alice' } });
});
afterEach(() => {
  act(() => toast.remove());
  useMessageStore.getState().clearChannel(CH);
  useUnreadStore.setState({ counts: {} });
  vi.useRealTimers();
});

describe('hover toolbar', () => {
  test.each([
    [
      'someone else’s message in a server',
      '1',
      'm1',
      ['Réagir', 'Sauvegarder', 'Copier en Markdown', 'Copier le lien', 'Transférer', 'Répondre', 'Traduire en français', 'Me rappeler', 'Signaler ce message'],
    ],
    [
      'my own message',
      '1',
      'm2',
      ['Réagir', 'Sauvegarder', 'Copier en Markdown', 'Copier le lien', 'Transférer', 'Répondre', 'Modifier', 'Traduire en français', 'Me rappeler', 'Supprimer'],
    ],
    [
      'someone else’s message in a direct conversation',
      '',
      'm1',
      ['Réagir', 'Sauvegarder', 'Copier en Markdown', 'Copier le lien', 'Transférer', 'Répondre', 'Traduire en français', 'Me rappeler'],
    ],
  ])('%s offers its entries in order', (_name, serverId, id, names) => {
    mount({ props: { serverId } });
    hover(id);
    expect(toolbarNames(id)).toEqual(names);
  });

  test.each([
    [201, 'Message sauvegardé'],
    [500, 'Erreur lors de la sauvegarde'],
  ])('saving answered %i toasts "%s" and sends the message, channel and server', async (status, text) => {
    let body: unknown;
    server.use(
      http.post('/api/saved', async ({ request }) => {
        body = await request.json();
        return HttpResponse.json({}, { status });
      }),
    );
    mount();
    hover('m1');
    fireEvent.click(screen.getByRole('button', { name: 'Sauvegarder' }));
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(body).toEqual({ message_id: 'm1', channel_id: CH, server_id: '1' });
  });

  test('a direct conversation saves with a null server', async () => {
    let body: unknown;
    server.use(
      http.post('/api/saved', async ({ request }) => {
        body = await request.json();
        return HttpResponse.json({});
      }),
    );
    mount({ props: { serverId: '' } });
    hover('m1');
    fireEvent.click(screen.getByRole('button', { name: 'Sauvegarder' }));
    await screen.findByText('Message sauvegardé');
    expect(body).toMatchObject({ server_id: null });
  });
});

describe('translation', () => {
  test('one request while it runs, a busy button, then the block with its close; the button then hides it', async () => {
    let calls = 0;
    let body: unknown;
    server.use(
      http.post('/api/messages/m1/translate', async ({ request }) => {
        calls++;
        body = await request.json();
        await delay(50);
        return HttpResponse.json({ translated: 'Bonjour <b>tout</b> le monde' });
      }),
    );
    mount();
    hover('m1');
    const button = screen.getByRole('button', { name: 'Traduire en français' });
    fireEvent.click(button);
    fireEvent.click(button);
    expect(button).toHaveAttribute('aria-busy', 'true');
    expect(await within(row('m1')).findByText('Traduction : Bonjour <b>tout</b> le monde')).toBeInTheDocument();
    expect(calls).toBe(1);
    expect(body).toEqual({ target_lang: 'fr' });
    expect(row('m1').querySelector('b')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Masquer la traduction' }));
    expect(within(row('m1')).queryByText(/Traduction :/)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Traduire en français' }));
    await within(row('m1')).findByText(/Traduction :/);
    fireEvent.click(screen.getByRole('button', { name: 'Fermer la traduction' }));
    expect(within(row('m1')).queryByText(/Traduction :/)).toBeNull();
    expect(calls).toBe(2);
  });

  test.each([
    ['a server error', () => HttpResponse.json({ error: 'Non' }, { status: 503 })],
    ['an answer without text', () => HttpResponse.json({})],
  ])('%s toasts "Traduction indisponible" and allows another try', async (_name, answer) => {
    server.use(http.post('/api/messages/m1/translate', answer));
    mount();
    hover('m1');
    fireEvent.click(screen.getByRole('button', { name: 'Traduire en français' }));
    expect(await screen.findByText('Traduction indisponible')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Traduire en français' })).toHaveAttribute('aria-busy', 'false');
  });
});

describe('who reacted', () => {
  const reactors = () =>
    http.get('/api/reactions', ({ request }) => {
      const q = new URL(request.url).searchParams;
      if (q.get('message_id') !== 'm1' || q.get('emoji') !== '👍') return HttpResponse.json({ users: [] });
      return HttpResponse.json({
        users: [
          { user_id: 'u2', username: 'bob', avatar: null },
          { user_id: 'u3', username: '<img src=x>', avatar: null },
        ],
      });
    });

  test('pointing at a chip lists the reactors; a press outside closes the tooltip', async () => {
    server.use(reactors());
    mount();
    fireEvent.mouseEnter(screen.getByRole('button', { name: '👍 — 2 réactions' }), { clientX: 100, clientY: 300 });
    const tip = await screen.findByRole('tooltip', { name: '👍 — 2 réactions' });
    expect(within(tip).getByText('bob')).toBeInTheDocument();
    expect(within(tip).getByText('<img src=x>')).toBeInTheDocument();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('tooltip')).toBeNull();
  });

  test('leaving the chip before 300 ms asks nothing', async () => {
    vi.useFakeTimers();
    const spy = vi.spyOn(messageCalls, 'reactors').mockResolvedValue([]);
    mount();
    const chip = screen.getByRole('button', { name: '👍 — 2 réactions' });
    fireEvent.mouseEnter(chip);
    await act(() => vi.advanceTimersByTimeAsync(299));
    fireEvent.mouseLeave(chip);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(spy).not.toHaveBeenCalled();
    fireEvent.mouseEnter(chip);
    await act(() => vi.advanceTimersByTimeAsync(300));
    expect(spy).toHaveBeenCalledWith('m1', '👍');
  });

  test('a touch held 450 ms shows the tooltip (not the row menu) and the tap that ends it does not toggle', async () => {
    server.use(reactors());
    const vibrate = vi.fn();
    Object.defineProperty(navigator, 'vibrate', { value: vibrate, configurable: true });
    const { props } = mount();
    const chip = screen.getByRole('button', { name: '👍 — 2 réactions' });
    vi.useFakeTimers({ shouldAdvanceTime: true });
    fireEvent.touchStart(chip, { touches: [{ clientX: 50, clientY: 200 }] });
    await act(() => vi.advanceTimersByTimeAsync(600));
    vi.useRealTimers();
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.touchEnd(chip);
    fireEvent.click(chip);
    expect(await screen.findByRole('tooltip', { name: '👍 — 2 réactions' })).toBeInTheDocument();
    expect(vibrate).toHaveBeenCalledWith(15);
    expect(props.onAddReaction).not.toHaveBeenCalled();
    fireEvent.click(chip);
    expect(props.onAddReaction).toHaveBeenCalledWith('m1', '👍');
  });

  test('a failed lookup stays silent', async () => {
    server.use(http.get('/api/reactions', () => HttpResponse.json({ error: 'Non' }, { status: 500 })));
    const spy = vi.spyOn(messageCalls, 'reactors');
    const error = vi.spyOn(toast, 'error');
    mount();
    fireEvent.mouseEnter(screen.getByRole('button', { name: '👍 — 2 réactions' }));
    await waitFor(() => expect(spy).toHaveBeenCalled());
    await expect(spy.mock.results[0]!.value).rejects.toBeTruthy();
    expect(screen.queryByRole('tooltip')).toBeNull();
    expect(error).not.toHaveBeenCalled();
  });
});

describe('explicit-content filter', () => {
  const media: Message[] = [
    { id: 'p1', channel_id: CH, author_id: 'u2', author_username: 'bob', content: null, created_at: at(0), attachments: [img('a1'), img('a2')] },
    { id: 'p2', channel_id: CH, author_id: 'u3', author_username: 'carol', content: null, created_at: at(1), attachments: [img('a3')] },
    { id: 'p3', channel_id: CH, author_id: ME, author_username: 'alice', content: null, created_at: at(2), attachments: [img('a4')] },
  ];
  const REVEAL = 'Contenu potentiellement explicite — cliquer pour afficher';
  const blurred = (id: string) => within(row(id)).queryAllByRole('button', { name: REVEAL }).length;

  test.each([
    ['none', { p1: 0, p2: 0, p3: 0 }],
    ['all', { p1: 2, p2: 1, p3: 0 }],
    ['members_without_roles', { p1: 0, p2: 1, p3: 0 }],
  ])('with %s, each row hides this many media', async (filter, expected) => {
    server.use(
      http.get('/api/servers/1/members/detailed', () =>
        HttpResponse.json([
          { user_id: 'u2', roles: [{ id: 'r', name: 'Modérateur' }] },
          { user_id: 'u3', roles: [] },
          { user_id: ME, roles: [] },
        ]),
      ),
    );
    mount({ messages: media, settings: { explicit_content_filter: filter } });
    await waitFor(() => expect({ p1: blurred('p1'), p2: blurred('p2'), p3: blurred('p3') }).toEqual(expected));
  });

  test('a blurred image does not open the viewer; one reveal shows every medium of the row, then the viewer opens on the clicked image', async () => {
    mount({ messages: media, settings: { explicit_content_filter: 'all' } });
    const images = row('p1').querySelectorAll('img');
    fireEvent.click(images[1]!);
    expect(screen.queryByRole('dialog', { name: "Visionneuse d'images" })).toBeNull();
    fireEvent.click(within(row('p1')).getAllByRole('button', { name: REVEAL })[0]!);
    expect(blurred('p1')).toBe(0);
    expect(blurred('p2')).toBe(1);
    fireEvent.click(screen.getByRole('button', { name: 'Ouvrir a2.png' }));
    const viewer = screen.getByRole('dialog', { name: "Visionneuse d'images" });
    expect(within(viewer).getByText('2 / 2')).toBeInTheDocument();
    expect(viewer.querySelector('.qn-viewer-image')).toHaveAttribute('src', '/uploads/a2/a2.png');
  });
});

describe('row elements', () => {
  test('"(modifié)" opens the edit history with each earlier version, whitespace kept', async () => {
    server.use(http.get('/api/messages/m2/edits', () => HttpResponse.json([{ edited_at: at(1), content: '  première\nversion' }])));
    mount();
    fireEvent.click(within(row('m2')).getByRole('button', { name: '(modifié)' }));
    const dialog = await screen.findByRole('dialog', { name: 'Historique des modifications' });
    expect(await within(dialog).findByText((_t, el) => el?.textContent === '  première\nversion')).toBeInTheDocument();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  test('the avatar opens the author’s profile; a click elsewhere on the list closes it', async () => {
    server.use(
      http.get('/api/users/u2', () => HttpResponse.json({ username: 'bob', discriminator: '0002', status: 'online' })),
      http.get('/api/users/u2/profile', () => HttpResponse.json({ relationship: 'friend' })),
    );
    mount();
    fireEvent.click(screen.getByRole('button', { name: 'Profil de bob' }));
    const pop = await screen.findByRole('dialog', { name: 'Profil de bob' });
    expect(await within(pop).findByText('Déjà amis')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('log'));
    expect(screen.queryByRole('dialog', { name: 'Profil de bob' })).toBeNull();
  });

  test.each<[string, Partial<Message>, boolean, Record<string, unknown>?]>([
    ['a plain message with a link', { content: 'voir https://react.dev/learn.' }, true],
    ['previews switched off', { content: 'voir https://react.dev/learn' }, false, { link_preview: false }],
    ['an attachment', { content: 'https://react.dev/learn', attachments: [img('z')] }, false],
    ['a poll', { content: 'https://react.dev/learn', poll_id: 'p' }, false],
    ['no link', { content: 'rien à voir' }, false],
  ])('link preview for %s: %s', async (_name, fields, drawn, settings = {}) => {
    const asked: string[] = [];
    server.use(
      http.get('/api/og', ({ request }) => {
        asked.push(new URL(request.url).searchParams.get('url')!);
        return HttpResponse.json({ url: 'https://react.dev/learn', title: 'Quick Start – React', site_name: 'React' });
      }),
    );
    const twice: Message[] = ['l1', 'l2'].map((id, i) => ({ id, channel_id: CH, author_id: 'u2', author_username: 'bob', created_at: at(i), ...fields }));
    mount({ messages: twice, settings });
    if (drawn) {
      expect(await within(row('l2')).findByRole('link', { name: 'Quick Start – React' })).toHaveAttribute('rel', 'noopener noreferrer');
      expect(await within(row('l1')).findByRole('link', { name: 'Quick Start – React' })).toBeInTheDocument();
      expect(asked).toEqual(['https://react.dev/learn.']);
    } else {
      await act(async () => {});
      expect(asked).toEqual([]);
      expect(screen.queryByTestId('link-preview')).toBeNull();
    }
  });

  test('double-click opens the bar, whose pick only adds, even a reaction that is mine', async () => {
    const mine: Message[] = [{ ...base[0]!, reactions: [{ emoji: '🎉', count: 1, me: true }] }];
    const { props } = mount({ messages: mine });
    fireEvent.doubleClick(screen.getByRole('button', { name: '🎉 — 1 réaction' }));
    expect(screen.queryByRole('group', { name: 'Réactions rapides' })).toBeNull();
    fireEvent.doubleClick(row('m1'), { clientX: 300, clientY: 300 });
    const bar = screen.getByRole('group', { name: 'Réactions rapides' });
    expect(within(bar).getAllByRole('button').map((b) => b.textContent)).toEqual(['👍', '❤️', '😂', '🎉', '🔥']);
    fireEvent.click(within(bar).getByRole('button', { name: 'Réagir avec 🎉' }));
    expect(props.onAddReaction).toHaveBeenCalledWith('m1', '🎉');
    expect(screen.queryByRole('group', { name: 'Réactions rapides' })).toBeNull();
  });
});

describe('context menu', () => {
  const labels = () => screen.getAllByRole('menuitem').map((b) => b.textContent);

  test.each([
    ['someone else’s message', 'm1', '1', true],
    ['my own message', 'm2', '1', false],
    ['someone else’s direct message', 'm1', '', false],
  ])('%s: "Plus de réactions", "Transférer" and "Signaler" only for others in a server', (_name, id, serverId, reportable) => {
    mount({ props: { serverId } });
    fireEvent.contextMenu(row(id), { clientX: 10, clientY: 10 });
    const l = labels();
    expect(l).toContain('Plus de réactions');
    expect(l.indexOf('Transférer')).toBe(l.indexOf('Répondre') + 1);
    expect(l.includes('Signaler')).toBe(reportable);
  });

  test('"Plus de réactions" opens a picker whose pick toggles: removing mine, adding a new one', async () => {
    const removed = vi.fn();
    server.use(
      http.delete('/api/servers/1/channels/7/messages/m1/reactions/:emoji', ({ params }) => {
        removed(params.emoji);
        return new HttpResponse(null, { status: 204 });
      }),
    );
    const { props } = mount({ messages: [{ ...base[0]!, reactions: [{ emoji: '🚀', count: 1, me: true }] }] });
    for (const emoji of ['🚀', '🦊']) {
      fireEvent.contextMenu(row('m1'), { clientX: 10, clientY: 10 });
      fireEvent.click(screen.getByRole('menuitem', { name: 'Plus de réactions' }));
      const picker = screen.getByRole('dialog', { name: 'Plus de réactions' });
      // the full emoji picker: the emoji is found by its search field
      fireEvent.change(within(picker).getByRole('searchbox', { name: 'Rechercher un emoji...' }), { target: { value: emoji } });
      fireEvent.click(within(picker).getByRole('button', { name: emoji }));
    }
    await waitFor(() => expect(removed).toHaveBeenCalledWith('🚀'));
    expect(props.onAddReaction).toHaveBeenCalledWith('m1', '🦊');
    expect(props.onAddReaction).not.toHaveBeenCalledWith('m1', '🚀');
  });

  test('"Signaler" opens the report dialog and "Transférer" the forward dialog', async () => {
    server.use(http.get('/api/servers', () => HttpResponse.json([])));
    const user = userEvent.setup();
    mount();
    fireEvent.contextMenu(row('m1'), { clientX: 10, clientY: 10 });
    await user.click(screen.getByRole('menuitem', { name: 'Signaler' }));
    expect(screen.getByRole('dialog', { name: 'Signaler le message' })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Annuler' }));
    fireEvent.contextMenu(row('m1'), { clientX: 10, clientY: 10 });
    await user.click(screen.getByRole('menuitem', { name: 'Transférer' }));
    expect(screen.getByRole('dialog', { name: 'Transférer le message' })).toBeInTheDocument();
  });
});

describe('links to a message', () => {
  const link = `${__SERVICE_ORIGIN__}/servers/1/channels/${CH}?highlight=m1`;
  const ways: [string, () => void][] = [
    ['the toolbar', () => (hover('m1'), fireEvent.click(within(row('m1')).getByRole('button', { name: 'Copier le lien' })))],
    ['the menu', () => (fireEvent.contextMenu(row('m1'), { clientX: 10, clientY: 10 }), fireEvent.click(screen.getByRole('menuitem', { name: 'Copier le lien' })))],
    ['the share sheet', () => (fireEvent.contextMenu(row('m1'), { clientX: 10, clientY: 10 }), fireEvent.click(screen.getByRole('menuitem', { name: 'Partager' })))],
  ];

  // In the host the page's own origin is the app's scheme, which opens for nobody else.
  afterEach(() => void delete (navigator as { share?: unknown }).share);

  test.each(ways)('in the desktop host, %s gives the service’s address', async (_way, use) => {
    enterDesktopHost();
    const given: string[] = [];
    const keep = async (x: string | ShareData) => void given.push(typeof x === 'string' ? x : x.url!);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: keep }, configurable: true });
    Object.defineProperty(navigator, 'share', { value: keep, configurable: true });
    mount();
    use();
    await waitFor(() => expect(given).toEqual([link]));
  });
});

describe('touch gestures', () => {
  const swipe = (el: HTMLElement, points: [number, number][]) => {
    const [first, ...rest] = points;
    fireEvent.touchStart(el, { touches: [{ clientX: first![0], clientY: first![1] }] });
    for (const [x, y] of rest) fireEvent.touchMove(el, { touches: [{ clientX: x, clientY: y }] });
    const [lx, ly] = points.at(-1)!;
    fireEvent.touchEnd(el, { changedTouches: [{ clientX: lx, clientY: ly }] });
  };

  test.each([
    ['a long rightward swipe replies', [[10, 100], [50, 105], [80, 110]] as [number, number][], true],
    ['a short one does not', [[10, 100], [50, 100]] as [number, number][], false],
    ['a mostly vertical one does not', [[10, 100], [80, 200]] as [number, number][], false],
  ])('%s', (_name, points, replies) => {
    const { props } = mount();
    swipe(row('m1'), points);
    expect((props.onReply as ReturnType<typeof vi.fn>).mock.calls.length).toBe(replies ? 1 : 0);
  });

  test.each([
    ['held still opens the menu', 0, true],
    ['moved cancels it', 15, false],
  ])('a touch %s', async (_name, move, opens) => {
    const vibrate = vi.fn();
    Object.defineProperty(navigator, 'vibrate', { value: vibrate, configurable: true });
    mount();
    vi.useFakeTimers();
    fireEvent.touchStart(row('m1'), { touches: [{ clientX: 20, clientY: 20 }] });
    fireEvent.touchMove(row('m1'), { touches: [{ clientX: 20 + move, clientY: 20 }] });
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(screen.queryByRole('menu', { name: 'Actions du message' }) !== null).toBe(opens);
    expect(vibrate.mock.calls).toEqual(opens ? [[20]] : []);
  });

  test('a double tap toggles ❤️', () => {
    const { props } = mount();
    swipe(row('m1'), [[10, 10]]);
    swipe(row('m1'), [[12, 11]]);
    expect(props.onAddReaction).toHaveBeenCalledWith('m1', '❤️');
  });
});

describe('sticker messages', () => {
  test.each([
    ['an emoji sticker', '[sticker:🔥:fire]', { tile: 'Sticker fire', text: '🔥' }],
    ['an uploaded sticker', '[sticker:chat](/uploads/s1/sticker.png)', { tile: 'Sticker chat', img: '/uploads/s1/sticker.png' }],
    ['an http(s) sticker', '[sticker:chat](https://cdn.test/chat.png)', { tile: 'Sticker chat', img: 'https://cdn.test/chat.png' }],
    ['a script address', '[sticker:x](javascript:alert(1))', { plain: '[sticker:x](javascript:alert(1))' }],
    ['another scheme', '[sticker:x](data:image/png;base64,AA)', { plain: '[sticker:x](data:image/png;base64,AA)' }],
    ['a sticker followed by a space', '[sticker:🔥:fire] ', { plain: '[sticker:🔥:fire]' }],
  ] as [string, string, { tile?: string; text?: string; img?: string; plain?: string }][])('%s', (_n, content, expected) => {
    mount({ messages: [{ ...base[0]!, reactions: [], content }] });
    const r = row('m1');
    if (expected.tile) {
      const tile = within(r).getByRole('img', { name: expected.tile });
      if (expected.text) expect(tile).toHaveTextContent(expected.text);
      if (expected.img) expect(tile).toHaveAttribute('src', expected.img);
    } else {
      expect(within(r).queryByRole('img', { name: /^Sticker/ })).toBeNull();
      expect(r.querySelector('.qn-msg-content')!.textContent).toContain(expected.plain!);
      expect(r.querySelector('.qn-msg-content a[href^="javascript"]')).toBeNull();
    }
  });
});
