import { beforeEach, describe, expect, test } from 'vitest';
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../../core/session/authStore';
import { usePresenceStore } from '../../core/gateway/presenceStore';
import { enterDesktopHost, mockService } from '../../test/msw';
import { currentPath, renderApp } from '../../test/renderApp';
import type { FriendEntry } from './friendsApi';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

const entry = (over: Partial<FriendEntry>): FriendEntry => ({
  id: 'x',
  friend_id: 'x',
  username: 'x',
  discriminator: '0001',
  avatar: null,
  status: 'accepted',
  direction: 'received',
  ...over,
});

const bob = entry({ id: 'f-bob', friend_id: 'u-bob', username: 'bob', discriminator: '0002', user_status: 'online', custom_status: 'En vacances' });
const dan = entry({ id: 'f-dan', friend_id: 'u-dan', username: 'dan', discriminator: '0004', user_status: 'idle' });
const carol = entry({ id: 'r-carol', friend_id: 'u-carol', username: 'carol', discriminator: '0003', status: 'pending', direction: 'received' });
const erin = entry({ id: 's-erin', friend_id: 'u-erin', username: 'erin', discriminator: '0005', status: 'pending', direction: 'sent' });

let friends: FriendEntry[];

beforeEach(() => {
  friends = [bob, dan, carol, erin];
  useAuthStore.setState({ user: null, loading: true });
  usePresenceStore.getState().reset();
  enterDesktopHost();
  localStorage.setItem('access_token', 'a');
  localStorage.setItem('qn_onboarding_done', 'true');
  service.use(
    http.get(`${API}/users/me`, () => HttpResponse.json({ id: 'u-alice', username: 'alice', discriminator: '0001' })),
    http.get(`${API}/user/settings`, () => HttpResponse.json({})),
    http.post(`${API}/auth/ws-ticket`, () => HttpResponse.json({ error: 'Indisponible' }, { status: 503 })),
    http.get(`${API}/friends/v2`, () => HttpResponse.json({ friends })),
    http.get(`${API}/friends/suggestions`, () =>
      HttpResponse.json([{ id: 'u-gus', username: 'gus', discriminator: '0007', avatar: null, mutual_friends: 2, mutual_servers: 1 }]),
    ),
    http.get(`${API}/friends/blocked`, () => HttpResponse.json([{ id: 'b-mal', username: 'mallory', discriminator: '0666', avatar: null }])),
    http.get(`${API}/friends/calls`, () => HttpResponse.json([])),
    http.get(`${API}/*`, () => HttpResponse.json([])),
    http.post(`${API}/*`, () => HttpResponse.json({})),
  );
});

const tab = (name: RegExp | string) => screen.getByRole('tab', { name });

describe('friends tabs', () => {
  test('"Tous" first with every friend; "En ligne" keeps only online ones and badges count online friends and received requests', async () => {
    const user = userEvent.setup();
    // dan is idle; bob is unknown to the store and online by the service's word
    usePresenceStore.getState().setStatus('u-dan', 'idle');
    renderApp('/friends');
    expect(await screen.findByRole('heading', { name: 'Tous les amis — 2' })).toBeInTheDocument();
    expect(tab(/^Tous/)).toHaveAttribute('aria-selected', 'true');
    expect(screen.getByRole('tablist', { name: 'Filtrer les amis' })).toBeInTheDocument();
    expect(document.title).toMatch(/^Tous les amis \| Quillnest$/);
    expect(screen.getByText('En vacances')).toBeInTheDocument();
    expect(screen.getByText('Absent')).toBeInTheDocument();
    expect(within(tab(/^En ligne/)).getByLabelText('1 en ligne')).toHaveTextContent('1');
    expect(within(tab(/^En attente/)).getByLabelText('1 en attente')).toHaveTextContent('1');
    expect(within(tab('Bloqués')).queryByText(/\d/)).toBeNull();

    await user.click(tab(/^En ligne/));
    expect(screen.getByRole('heading', { name: 'En ligne — 1' })).toBeInTheDocument();
    expect(screen.getByText('bob')).toBeInTheDocument();
    expect(screen.queryByText('dan')).toBeNull();
    expect(document.title).toBe('Amis en ligne | Quillnest');

    // the store turning bob idle takes him out at once
    usePresenceStore.getState().setStatus('u-bob', 'idle');
    expect(await screen.findByText('Aucun ami en ligne')).toBeInTheDocument();
    expect(within(tab(/^En ligne/)).queryByLabelText(/en ligne/)).toBeNull();
  });

  test('search by name or tag, ignoring case', async () => {
    const user = userEvent.setup();
    renderApp('/friends');
    const search = await screen.findByRole('searchbox', { name: 'Rechercher un ami...' });
    await user.type(search, 'N#00');
    expect(screen.getByRole('heading', { name: 'Tous les amis — 1' })).toBeInTheDocument();
    expect(screen.getByText('dan')).toBeInTheDocument();
    await user.clear(search);
    await user.type(search, 'zed');
    expect(screen.getByRole('heading', { name: 'Tous les amis — 0' })).toBeInTheDocument();
  });

  test('no friends yet', async () => {
    friends = [];
    renderApp('/friends');
    expect(await screen.findByText("Aucun ami pour l'instant")).toBeInTheDocument();
    expect(within(tab(/^En attente/)).queryByText(/\d/)).toBeNull();
  });

  test('the row menu removes and blocks by the friend id; a failure leaves the list as it was', async () => {
    const user = userEvent.setup();
    renderApp('/friends');
    await screen.findByText('bob');
    const row = screen.getByText('bob').closest('li')!;
    await user.click(within(row).getByRole('button', { name: "Plus d'options" }));
    expect(within(row).getByRole('menuitem', { name: 'Profil' })).toBeInTheDocument();
    // a press elsewhere closes it
    fireEvent.mouseDown(document.body);
    expect(within(row).queryByRole('menu')).toBeNull();

    friends = [dan, carol, erin];
    service.use(http.delete(`${API}/friends/u-bob`, () => HttpResponse.json({ ok: true })));
    await user.click(within(row).getByRole('button', { name: "Plus d'options" }));
    await user.click(within(row).getByRole('menuitem', { name: 'Supprimer' }));
    expect(await screen.findByText('Ami supprimé')).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByText('bob')).toBeNull());

    service.use(http.post(`${API}/friends/block/u-dan`, () => HttpResponse.json({ error: 'Non' }, { status: 500 })));
    const danRow = screen.getByText('dan').closest('li')!;
    await user.click(within(danRow).getByRole('button', { name: "Plus d'options" }));
    await user.click(within(danRow).getByRole('menuitem', { name: 'Bloquer' }));
    expect(await screen.findByText('Erreur lors du blocage')).toBeInTheDocument();
    expect(screen.getByText('dan')).toBeInTheDocument();
  });

  test('"Envoyer un message" opens the conversation', async () => {
    const user = userEvent.setup();
    service.use(http.post(`${API}/dms/u-bob`, () => HttpResponse.json({ dm_id: 'dm-7' })));
    renderApp('/friends');
    const row = (await screen.findByText('bob')).closest('li')!;
    await user.click(within(row).getByRole('button', { name: 'Envoyer un message' }));
    await waitFor(() => expect(currentPath.value).toBe('/dms/dm-7'));
  });

  test('a conversation that cannot be opened gives a toast', async () => {
    const user = userEvent.setup();
    service.use(http.post(`${API}/dms/u-dan`, () => HttpResponse.json({ error: 'Bloqué' }, { status: 403 })));
    renderApp('/friends');
    const row = (await screen.findByText('dan')).closest('li')!;
    await user.click(within(row).getByRole('button', { name: 'Envoyer un message' }));
    expect(await screen.findByText("Impossible d'ouvrir le DM")).toBeInTheDocument();
    expect(currentPath.value).toBe('/friends');
  });
});

describe('"En attente"', () => {
  test('the tag is sent only with "#", by button or Enter, and the field clears', async () => {
    const user = userEvent.setup();
    let body: unknown = null;
    service.use(
      http.post(`${API}/friends/by-name`, async ({ request }) => {
        body = await request.json();
        return HttpResponse.json({ ok: true });
      }),
    );
    renderApp('/friends');
    await user.click(await screen.findByRole('button', { name: 'Ajouter' }));
    expect(tab(/^En attente/)).toHaveAttribute('aria-selected', 'true');
    expect(document.title).toBe("Demandes d'amis | Quillnest");
    const field = screen.getByPlaceholderText('username#0000');
    await user.type(field, 'gus{Enter}');
    expect(screen.getByRole('button', { name: 'Envoyer' })).toBeDisabled();
    expect(body).toBeNull();
    await user.type(field, '#0007{Enter}');
    expect(await screen.findByText('Demande envoyée !')).toBeInTheDocument();
    expect(body).toEqual({ name: 'gus#0007' });
    await waitFor(() => expect(field).toHaveValue(''));
  });

  test('an unknown tag shows the service error, or "Utilisateur introuvable"', async () => {
    const user = userEvent.setup();
    service.use(http.post(`${API}/friends/by-name`, () => new HttpResponse(null, { status: 404 })));
    renderApp('/friends');
    await user.click(await screen.findByRole('tab', { name: /^En attente/ }));
    const field = screen.getByPlaceholderText('username#0000');
    await user.type(field, 'zed#9999');
    await user.click(screen.getByRole('button', { name: 'Envoyer' }));
    expect(await screen.findByText('Utilisateur introuvable')).toBeInTheDocument();
    expect(field).toHaveValue('zed#9999');
  });

  test('suggestions, requests both ways and their actions', async () => {
    const user = userEvent.setup();
    const hits: string[] = [];
    service.use(
      http.post(`${API}/friends/:id/accept`, ({ params }) => {
        hits.push(`accept ${String(params.id)}`);
        friends = [bob, dan, { ...carol, status: 'accepted' }, erin];
        return HttpResponse.json({ ok: true });
      }),
      http.delete(`${API}/friends/:id/cancel`, ({ params }) => {
        hits.push(`cancel ${String(params.id)}`);
        return HttpResponse.json({ ok: true });
      }),
      http.post(`${API}/friends/:id/decline`, () => HttpResponse.json({ error: 'x' }, { status: 500 })),
    );
    renderApp('/friends');
    await user.click(await screen.findByRole('tab', { name: /^En attente/ }));
    expect(await screen.findByText('2 amis en commun · 1 serveur en commun')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Reçues (1)' })).toBeInTheDocument();
    expect(screen.getByText('Demande reçue')).toBeInTheDocument();
    expect(screen.getByText("En attente d'acceptation")).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Refuser carol#0003' }));
    expect(await screen.findByText('Erreur lors du refus')).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Annuler erin#0005' }));
    expect(await screen.findByText('Demande annulée')).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Accepter carol#0003' }));
    expect(await screen.findByText('Aucune demande reçue')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Reçues' })).toBeInTheDocument();
    expect(hits).toEqual(['cancel s-erin', 'accept r-carol']);
    expect(within(tab(/^En attente/)).queryByText(/\d/)).toBeNull();
  });

  test('the invitation link is generated and copied', async () => {
    const user = userEvent.setup();
    service.use(http.post(`${API}/friends/invite`, () => HttpResponse.json({ url: 'http://localhost/friend-invite/abc' })));
    renderApp('/friends');
    await user.click(await screen.findByRole('tab', { name: /^En attente/ }));
    await user.click(screen.getByRole('button', { name: 'Générer un lien' }));
    expect(await screen.findByRole('textbox', { name: "Lien d'invitation" })).toHaveValue('http://localhost/friend-invite/abc');
    await user.click(screen.getByRole('button', { name: 'Copier' }));
    expect(await screen.findByRole('button', { name: 'Copié !' })).toBeInTheDocument();
    expect(await navigator.clipboard.readText()).toBe('http://localhost/friend-invite/abc');
  });

  test('a link that cannot be made says so', async () => {
    const user = userEvent.setup();
    service.use(http.post(`${API}/friends/invite`, () => HttpResponse.json({}, { status: 500 })));
    renderApp('/friends');
    await user.click(await screen.findByRole('tab', { name: /^En attente/ }));
    await user.click(screen.getByRole('button', { name: 'Générer un lien' }));
    expect(await screen.findByText('Erreur lors de la création du lien')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Générer un lien' })).toBeEnabled();
  });
});

describe('"Bloqués" and "Appels"', () => {
  test('blocked users are fetched when shown and unblocked by their entry id', async () => {
    const user = userEvent.setup();
    let blocked = [{ id: 'b-mal', username: 'mallory', discriminator: '0666', avatar: null }];
    const asked: string[] = [];
    service.use(
      http.get(`${API}/friends/blocked`, () => {
        asked.push('blocked');
        return HttpResponse.json(blocked);
      }),
      http.delete(`${API}/friends/block/b-mal`, () => {
        blocked = [];
        return HttpResponse.json({ ok: true });
      }),
    );
    renderApp('/friends');
    await screen.findByText('bob');
    expect(asked).toEqual([]);
    await user.click(tab('Bloqués'));
    expect(await screen.findByRole('heading', { name: 'Bloqués — 1' })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Débloquer mallory#0666' }));
    expect(await screen.findByText('Aucun utilisateur bloqué')).toBeInTheDocument();
  });

  test('call rows read direction and outcome, and open their conversation', async () => {
    const user = userEvent.setup();
    service.use(
      http.get(`${API}/friends/calls`, () =>
        HttpResponse.json([
          { id: 'c1', dm_id: 'dm-1', other_user: { username: 'bob', avatar: null }, status: 'ended', duration_s: 75, direction: 'outgoing', call_type: 'video', started_at: '2026-12-15T09:05:00' },
          { id: 'c2', dm_id: null, other_user: { username: 'dan', avatar: null }, status: 'missed', duration_s: null, direction: 'incoming', call_type: 'voice', started_at: '2026-12-15T18:30:00' },
        ]),
      ),
    );
    renderApp('/friends');
    await user.click(await screen.findByRole('tab', { name: 'Appels' }));
    expect(await screen.findByRole('heading', { name: 'Appels récents — 2' })).toBeInTheDocument();
    expect(document.title).toBe('Appels récents | Quillnest');
    expect(screen.getByText('Sortant · 1:15')).toBeInTheDocument();
    expect(screen.getByText('Entrant · Manqué').closest('li')).toHaveClass('qn-call-missed');
    expect(screen.getByRole('img', { name: 'Appel vidéo' })).toBeInTheDocument();
    expect(screen.getByRole('img', { name: 'Appel vocal' })).toBeInTheDocument();
    expect(screen.getByText('09:05')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Ouvrir la conversation avec dan/ })).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Ouvrir la conversation avec bob' }));
    await waitFor(() => expect(currentPath.value).toBe('/dms/dm-1'));
  });

  test('no calls yet', async () => {
    const user = userEvent.setup();
    renderApp('/friends');
    await user.click(await screen.findByRole('tab', { name: 'Appels' }));
    expect(await screen.findByText('Aucun appel pour le moment')).toBeInTheDocument();
    expect(screen.getByText('Lance un appel vocal ou vidéo depuis une conversation privée')).toBeInTheDocument();
  });
});
