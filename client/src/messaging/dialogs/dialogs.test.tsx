import { afterEach, describe, expect, test, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import toast, { Toaster } from 'react-hot-toast';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { mockService } from '../../test/msw';
import { SETTINGS_DEFAULTS } from '../list/timeLabels';
import { placeTooltip } from '../list/rowOverlays';
import { swipeOffset } from '../list/useRowTouch';
import { EditHistoryDialog } from './EditHistoryDialog';
import { ForwardDialog, forwardTargets } from './ForwardDialog';
import { ImageViewer, downloadName } from './ImageViewer';
import { LinkPreviewCard, firstLink } from './LinkPreviewCard';
import { ProfilePopover } from './ProfilePopover';
import { ReminderPopover } from './ReminderPopover';
import { ReportDialog } from './ReportDialog';
import { webUrl } from './dialogApi';
import { nameGradient, placeProfile } from './profileModel';
import { reminderTime } from './reminderTimes';

const server = mockService();

function show(ui: ReactNode) {
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={queries}>
      <MemoryRouter>{ui}</MemoryRouter>
      <Toaster />
    </QueryClientProvider>,
  );
}

afterEach(() => {
  act(() => toast.remove());
  vi.useRealTimers();
});

describe('pure rules', () => {
  test.each([
    ['https://a.example/x', 'https://a.example/x'],
    ['http://a.example', 'http://a.example/'],
    ['javascript:alert(1)', null],
    ['data:image/png;base64,AA', null],
    ['//a.example', null],
    ['', null],
    [null, null],
  ])('webUrl(%s) is %s', (input, out) => expect(webUrl(input)).toBe(out));

  test.each([
    ['voir https://a.example/x?y=1, et puis', 'https://a.example/x?y=1,'],
    ['<https://a.example/b>', 'https://a.example/b'],
    ['"http://a.example/q"', 'http://a.example/q'],
    ['ftp://a.example', null],
    ['deux: https://un.example https://deux.example', 'https://un.example'],
  ])('firstLink(%s) is %s', (content, out) => expect(firstLink(content)).toBe(out));

  const NOW = new Date(2026, 11, 15, 14, 30, 0);
  test.each([
    ['in20', new Date(2026, 11, 15, 14, 50, 0)],
    ['in60', new Date(2026, 11, 15, 15, 30, 0)],
    ['tonight', new Date(2026, 11, 15, 18, 0, 0)],
    ['tomorrow', new Date(2026, 11, 16, 9, 0, 0)],
  ] as const)('reminder preset %s', (preset, expected) => expect(reminderTime(preset, NOW)).toEqual(expected));

  test('the tomorrow preset crosses a month end', () => {
    expect(reminderTime('tomorrow', new Date(2026, 11, 31, 23, 0))).toEqual(new Date(2027, 0, 1, 9, 0, 0));
  });

  test.each([
    ['room above', 500, 300, { left: 450, top: 240 }],
    ['too close to the top: below the pointer', 500, 40, { left: 450, top: 48 }],
    ['near the right edge', 1010, 300, { left: 912, top: 240 }],
    ['near the left edge', 5, 300, { left: 8, top: 240 }],
  ])('reactor tooltip placement, %s', (_name, x, y, pos) => expect(placeTooltip(x, y, 100, 52, 1020, 700)).toEqual(pos));

  test.each([
    [100, 100, { left: 100, top: 100 }],
    [1000, 700, { left: 744, top: 468 }],
    [-5, 2, { left: 8, top: 8 }],
  ])('profile popover at (%i, %i)', (x, y, pos) => expect(placeProfile(x, y, 1024, 768)).toEqual(pos));

  test.each([
    [20, 5, 9],
    [200, 10, 56],
    [8, 0, null],
    [20, 31, null],
    [-40, 0, null],
  ])('a drag of (%i, %i) slides the row by %s', (dx, dy, out) => expect(swipeOffset(dx, dy)).toBe(out));

  test('the banner gradient follows the name and wraps like a 32-bit hash', () => {
    expect(nameGradient('')).toBe('linear-gradient(135deg, hsl(0, 65%, 45%), hsl(40, 70%, 35%))');
    // "a" is 97; "ab" is 98 + (97 << 5) − 97 = 3105 → 225
    expect(nameGradient('ab')).toBe('linear-gradient(135deg, hsl(225, 65%, 45%), hsl(265, 70%, 35%))');
    expect(nameGradient('x'.repeat(40))).toMatch(/^linear-gradient\(135deg, hsl\(\d{1,3}, 65%, 45%\)/);
  });

  test.each([
    ['https://cdn.example/a/photo%20de%20vacances.png?x=1', 'photo de vacances.png'],
    ['https://cdn.example/', 'image'],
  ])('download name of %s', (url, name) => expect(downloadName(url)).toBe(name));

  const servers = [
    { id: 's1', name: 'Café' },
    { id: 's2', name: 'Jeux' },
  ];
  const channels = {
    s1: [
      { id: 'c1', name: 'général', type: 'text' },
      { id: 'c2', name: 'vocal', type: 'voice' },
      { id: 'c3', name: 'annonces', type: 'announcement' },
    ],
    s2: [{ id: 'c4', name: 'général-jeux', type: 'text' }],
  };
  test.each([
    ['', { s1: ['c1'], s2: ['c4'] }],
    ['GÉN', { s1: ['c1'], s2: ['c4'] }],
    ['jeux', { s2: ['c4'] }],
    ['café', { s1: ['c1'] }],
    ['vocal', {}],
  ])('forward targets for "%s" list only text channels', (q, expected) => {
    const out = Object.fromEntries(forwardTargets(servers, channels, q).map((g) => [g.server.id, g.channels.map((c) => c.id)]));
    expect(out).toEqual(expected);
  });
});

describe('link preview card', () => {
  test.each([
    ['nothing to show', { url: 'https://a.example', site_name: 'A' }, null],
    ['an odd scheme links to #', { url: 'javascript:alert(1)', title: 'Piège' }, '#'],
    ['a web page', { url: 'https://a.example/p', description: 'Desc' }, 'https://a.example/p'],
  ])('%s', async (_name, answer, target) => {
    server.use(http.get('/api/og', () => HttpResponse.json(answer)));
    show(<LinkPreviewCard url="https://a.example/p" />);
    if (target === null) {
      await act(async () => {});
      await waitFor(() => expect(screen.queryByTestId('link-preview')).toBeNull());
    } else {
      const card = await screen.findByTestId('link-preview');
      for (const a of within(card).getAllByRole('link')) {
        expect(a).toHaveAttribute('href', target);
        expect(a).toHaveAttribute('target', '_blank');
      }
    }
  });

  test('an image only over http(s); a failed load hides it', async () => {
    server.use(http.get('/api/og', () => HttpResponse.json({ url: 'https://a.example', title: 'T', image: 'https://a.example/i.png' })));
    show(<LinkPreviewCard url="https://a.example" />);
    const card = await screen.findByTestId('link-preview');
    const image = card.querySelector('img')!;
    expect(image).toHaveAttribute('src', 'https://a.example/i.png');
    fireEvent.error(image);
    expect(card.querySelector('img')).toBeNull();
  });
});

describe('reminder popover', () => {
  test('"Ce soir (18h)" after 18:00 is refused without a request', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true, now: new Date(2026, 11, 15, 19, 0) });
    const sent = vi.fn();
    server.use(http.post('/api/messages/m1/remind', () => (sent(), HttpResponse.json({}))));
    show(<ReminderPopover messageId="m1" x={0} y={0} onClose={vi.fn()} />);
    fireEvent.click(screen.getByRole('button', { name: 'Ce soir (18h)' }));
    expect(await screen.findByText('La date doit être dans le futur')).toBeInTheDocument();
    expect(sent).not.toHaveBeenCalled();
  });

  test.each([
    [201, 'Rappel programmé', true],
    [500, 'Impossible de définir le rappel', false],
  ])('a custom time answered %i: "%s"', async (status, text, closes) => {
    let body: { remind_at?: string } = {};
    server.use(
      http.post('/api/messages/m1/remind', async ({ request }) => {
        body = (await request.json()) as typeof body;
        return HttpResponse.json({}, { status });
      }),
    );
    const onClose = vi.fn();
    show(<ReminderPopover messageId="m1" x={0} y={0} onClose={onClose} />);
    fireEvent.change(screen.getByLabelText('Personnalisé'), { target: { value: '2099-01-02T03:04' } });
    fireEvent.click(screen.getByRole('button', { name: 'Définir' }));
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(body.remind_at).toBe(new Date(2099, 0, 2, 3, 4).toISOString());
    expect(onClose).toHaveBeenCalledTimes(closes ? 1 : 0);
  });
});

describe('report dialog', () => {
  test('without a reason it says so; the comment is left out when empty; success closes', async () => {
    const bodies: unknown[] = [];
    server.use(
      http.post('/api/messages/m1/report', async ({ request }) => {
        bodies.push(await request.json());
        return HttpResponse.json({}, { status: 201 });
      }),
    );
    const onClose = vi.fn();
    const user = userEvent.setup();
    show(<ReportDialog messageId="m1" onClose={onClose} />);
    const send = screen.getByRole('button', { name: 'Signaler' });
    expect(send).toHaveAttribute('aria-disabled', 'true');
    await user.click(send);
    expect(await screen.findByText('Choisissez une raison')).toBeInTheDocument();
    await user.click(screen.getByRole('radio', { name: '🚫 Spam' }));
    await user.type(screen.getByPlaceholderText('Commentaire optionnel...'), '   ');
    await user.click(send);
    expect(await screen.findByText('Signalement envoyé aux modérateurs')).toBeInTheDocument();
    expect(bodies).toEqual([{ reason: 'spam' }]);
    expect(onClose).toHaveBeenCalled();
    expect(screen.getByPlaceholderText('Commentaire optionnel...')).toHaveAttribute('maxLength', '500');
  });

  test.each([
    [{ message: 'Tu as déjà signalé ce message', error: 'x' }, 'Tu as déjà signalé ce message'],
    [{ error: 'Autre chose' }, 'Erreur lors du signalement'],
  ])('a refusal shows the answer’s message or the fallback', async (answer, text) => {
    server.use(http.post('/api/messages/m1/report', () => HttpResponse.json(answer, { status: 409 })));
    const onClose = vi.fn();
    show(<ReportDialog messageId="m1" onClose={onClose} />);
    fireEvent.click(screen.getByRole('radio', { name: '⚠️ Autre' }));
    fireEvent.click(screen.getByRole('button', { name: 'Signaler' }));
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Signaler' })).toBeInTheDocument();
  });
});

describe('forward dialog', () => {
  test('the source server opens first, the source channel is disabled, only text channels; success toasts and closes', async () => {
    let body: unknown;
    server.use(
      http.get('/api/servers', () => HttpResponse.json([{ id: 's1', name: 'Café' }, { id: 's2', name: 'Jeux' }])),
      http.get('/api/servers/s1/channels', () =>
        HttpResponse.json([
          { id: 'c1', name: 'général', type: 'text' },
          { id: 'c2', name: 'hors-sujet', type: 'text' },
          { id: 'c3', name: 'vocal', type: 'voice' },
        ]),
      ),
      http.get('/api/servers/s2/channels', () => HttpResponse.json([{ id: 'c4', name: 'parties', type: 'text' }])),
      http.post('/api/messages/m1/forward', async ({ request }) => {
        body = await request.json();
        return HttpResponse.json({}, { status: 201 });
      }),
    );
    const onClose = vi.fn();
    show(<ForwardDialog messageId="m1" channelId="c1" serverId="s1" onClose={onClose} />);
    const current = await screen.findByRole('radio', { name: /#général \(canal actuel\)/ });
    expect(current).toBeDisabled();
    expect(screen.queryByRole('radio', { name: /vocal/ })).toBeNull();
    expect(screen.queryByRole('radio', { name: /parties/ })).toBeNull();
    expect(screen.getByText('Sélectionne un canal de destination')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Transférer' })).toBeDisabled();
    fireEvent.click(screen.getByRole('button', { name: /Jeux/ }));
    fireEvent.click(await screen.findByRole('radio', { name: '#parties' }));
    expect(screen.getByText('Canal sélectionné')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Transférer' }));
    expect(await screen.findByText('Message transféré')).toBeInTheDocument();
    expect(body).toEqual({ channel_id: 'c4' });
    expect(onClose).toHaveBeenCalled();
  });

  test('a search with no match says so; a refused transfer shows the service’s text', async () => {
    server.use(
      http.get('/api/servers', () => HttpResponse.json([{ id: 's1', name: 'Café' }])),
      http.get('/api/servers/s1/channels', () => HttpResponse.json([{ id: 'c2', name: 'hors-sujet', type: 'text' }])),
      http.post('/api/messages/m1/forward', () => HttpResponse.json({ error: 'Permission refusée' }, { status: 403 })),
    );
    show(<ForwardDialog messageId="m1" channelId="c1" serverId="s1" onClose={vi.fn()} />);
    const search = screen.getByPlaceholderText('Rechercher un serveur ou canal...');
    fireEvent.change(search, { target: { value: 'zzz' } });
    expect(await screen.findByText('Aucun résultat')).toBeInTheDocument();
    fireEvent.change(search, { target: { value: 'hors' } });
    fireEvent.click(await screen.findByRole('radio', { name: '#hors-sujet' }));
    fireEvent.click(screen.getByRole('button', { name: 'Transférer' }));
    expect(await screen.findByText('Permission refusée')).toBeInTheDocument();
  });
});

describe('edit history dialog', () => {
  test('an empty history says so; the backdrop closes it', async () => {
    server.use(http.get('/api/messages/m1/edits', () => HttpResponse.json([])));
    const onClose = vi.fn();
    show(<EditHistoryDialog messageId="m1" settings={SETTINGS_DEFAULTS} onClose={onClose} />);
    expect(await screen.findByText('Aucun historique disponible.')).toBeInTheDocument();
    fireEvent.mouseDown(document.querySelector('.qn-dialog-backdrop')!);
    expect(onClose).toHaveBeenCalled();
  });
});

describe('image viewer', () => {
  const images = ['/a.png', '/b.png', '/c.png'];
  const shown = () => document.querySelector('.qn-viewer-image')!;
  const zoom = () => Number(shown().getAttribute('data-zoom'));

  test('arrows wrap around, keys zoom within [0.5, 4], changing image resets the zoom', () => {
    show(<ImageViewer images={images} start={2} onClose={vi.fn()} />);
    expect(screen.getByText('3 / 3')).toBeInTheDocument();
    fireEvent.keyDown(window, { key: 'ArrowRight' });
    expect(shown()).toHaveAttribute('src', '/a.png');
    fireEvent.keyDown(window, { key: 'ArrowLeft' });
    expect(shown()).toHaveAttribute('src', '/c.png');
    for (let i = 0; i < 20; i++) fireEvent.keyDown(window, { key: '+' });
    expect(zoom()).toBe(4);
    for (let i = 0; i < 20; i++) fireEvent.keyDown(window, { key: '-' });
    expect(zoom()).toBe(0.5);
    fireEvent.wheel(shown(), { deltaY: -100 });
    expect(zoom()).toBe(0.75);
    fireEvent.click(screen.getByRole('button', { name: 'Image suivante' }));
    expect(zoom()).toBe(1);
  });

  test('a double tap toggles 1× and 2×; a downward swipe closes; Escape closes', () => {
    const onClose = vi.fn();
    show(<ImageViewer images={images} start={0} onClose={onClose} />);
    const layer = screen.getByRole('dialog', { name: "Visionneuse d'images" });
    const tap = (x: number, y: number) => {
      fireEvent.touchStart(layer, { touches: [{ clientX: x, clientY: y }] });
      fireEvent.touchEnd(layer, { touches: [], changedTouches: [{ clientX: x, clientY: y }] });
    };
    tap(100, 100);
    tap(101, 100);
    expect(zoom()).toBe(2);
    tap(100, 100);
    tap(100, 100);
    expect(zoom()).toBe(1);
    fireEvent.touchStart(layer, { touches: [{ clientX: 100, clientY: 100 }] });
    fireEvent.touchMove(layer, { touches: [{ clientX: 60, clientY: 110 }] });
    fireEvent.touchEnd(layer, { touches: [], changedTouches: [{ clientX: 30, clientY: 110 }] });
    expect(shown()).toHaveAttribute('src', '/b.png');
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.touchStart(layer, { touches: [{ clientX: 100, clientY: 100 }] });
    fireEvent.touchMove(layer, { touches: [{ clientX: 100, clientY: 150 }] });
    fireEvent.touchEnd(layer, { touches: [], changedTouches: [{ clientX: 110, clientY: 200 }] });
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  test('a single image has no counter; a click on the backdrop closes, one on the image does not', () => {
    const onClose = vi.fn();
    show(<ImageViewer images={['/a.png']} start={0} onClose={onClose} />);
    expect(screen.queryByText('1 / 1')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Image suivante' })).toBeNull();
    fireEvent.click(shown());
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('dialog', { name: "Visionneuse d'images" }));
    expect(onClose).toHaveBeenCalled();
  });
});

describe('profile popover', () => {
  const user = { username: 'bob', discriminator: '0002', status: 'idle', bio: 'Salut <b>toi</b>', activity_type: 'playing', activity_name: 'Échecs', created_at: '2025-03-10T10:00:00Z' };

  test.each([
    ['friend', 'Déjà amis', false],
    ['pending_sent', 'Demande envoyée', false],
    ['none', null, true],
  ])('relationship %s', async (relationship, inert, canAdd) => {
    server.use(
      http.get('/api/users/u2', () => HttpResponse.json(user)),
      http.get('/api/users/u2/profile', () => HttpResponse.json({ relationship })),
    );
    show(<ProfilePopover userId="u2" x={10} y={10} onClose={vi.fn()} />);
    const pop = await screen.findByRole('dialog', { name: 'Profil de bob' });
    await within(pop).findByText('Voir le profil');
    await waitFor(() => expect(within(pop).queryByRole('button', { name: 'Ajouter en ami' }) !== null).toBe(canAdd));
    if (inert) expect(within(pop).getByText(inert)).toBeInTheDocument();
    expect(within(pop).getByText('#0002')).toBeInTheDocument();
    expect(within(pop).getByText('Salut <b>toi</b>')).toBeInTheDocument();
    expect(within(pop).getByText(/Joue à Échecs/)).toBeInTheDocument();
    expect(within(pop).getByText('Membre depuis mars 2025')).toBeInTheDocument();
  });

  test('adding a friend toasts and refreshes the relationship; a refusal shows the service’s text', async () => {
    let relationship = 'none';
    let refuse = false;
    server.use(
      http.get('/api/users/u2', () => HttpResponse.json(user)),
      http.get('/api/users/u2/profile', () => HttpResponse.json({ relationship })),
      http.post('/api/friends', () => {
        if (refuse) return HttpResponse.json({ error: 'Demandes fermées' }, { status: 403 });
        relationship = 'pending_sent';
        return HttpResponse.json({}, { status: 201 });
      }),
    );
    const first = show(<ProfilePopover userId="u2" x={10} y={10} onClose={vi.fn()} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Ajouter en ami' }));
    expect(await screen.findByText('Demande envoyée !')).toBeInTheDocument();
    expect(await screen.findByText('Demande envoyée')).toBeInTheDocument();
    first.unmount();
    act(() => toast.remove());
    relationship = 'none';
    refuse = true;
    show(<ProfilePopover userId="u2" x={10} y={10} onClose={vi.fn()} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Ajouter en ami' }));
    expect(await screen.findByText('Demandes fermées')).toBeInTheDocument();
  });

  test('a press outside or Escape closes it', async () => {
    server.use(
      http.get('/api/users/u2', () => HttpResponse.json(user)),
      http.get('/api/users/u2/profile', () => HttpResponse.json({ relationship: 'none' })),
    );
    const onClose = vi.fn();
    show(<ProfilePopover userId="u2" x={10} y={10} onClose={onClose} />);
    const pop = await screen.findByRole('dialog', { name: 'Profil de bob' });
    fireEvent.mouseDown(pop);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(document.body);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  test('"Envoyer un message" opens the conversation and closes; a refusal says so and stays', async () => {
    let refuse = false;
    server.use(
      http.get('/api/users/u2', () => HttpResponse.json(user)),
      http.get('/api/users/u2/profile', () => HttpResponse.json({ relationship: 'friend' })),
      http.post('/api/dms/u2', () => (refuse ? HttpResponse.json({ error: 'Bloqué' }, { status: 403 }) : HttpResponse.json({ dm_id: 'd9', created: false }))),
    );
    const Where = () => <output aria-label="adresse">{useLocation().pathname}</output>;
    const onClose = vi.fn();
    const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    render(
      <QueryClientProvider client={queries}>
        <MemoryRouter initialEntries={['/servers/1/channels/7']}>
          <Routes>
            <Route path="*" element={<Where />} />
          </Routes>
          <ProfilePopover userId="u2" x={10} y={10} onClose={onClose} />
        </MemoryRouter>
        <Toaster />
      </QueryClientProvider>,
    );
    refuse = true;
    fireEvent.click(await screen.findByRole('button', { name: 'Envoyer un message' }));
    expect(await screen.findByText("Impossible d'ouvrir la conversation")).toBeInTheDocument();
    expect(onClose).not.toHaveBeenCalled();
    refuse = false;
    fireEvent.click(screen.getByRole('button', { name: 'Envoyer un message' }));
    await waitFor(() => expect(screen.getByRole('status', { name: 'adresse' })).toHaveTextContent('/dms/d9'));
    expect(onClose).toHaveBeenCalled();
  });
});
