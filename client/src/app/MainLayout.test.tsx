import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../core/session/authStore';
import { useSplitStore } from '../core/preferences/splitStore';
import { enterDesktopHost, mockService } from '../test/msw';
import { currentPath, renderApp } from '../test/renderApp';

const server = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

const servers = [
  { id: '1', name: 'Quillnest', owner_id: '1', icon: null },
  { id: '2', name: 'Jeux', owner_id: '1', icon: null },
];
const channels: Record<string, { id: string; name: string }> = { '1': { id: '42', name: 'général' }, '2': { id: '9', name: 'tournois' } };
const detail = (sid: string) => ({
  server: { ...servers.find((s) => s.id === sid)!, member_count: 1 },
  channels: [{ ...channels[sid]!, type: 'text', server_id: sid, position: 0, category_id: null }],
  roles: [],
  my_role_ids: [],
  boost_level: 0,
  boost_count: 0,
  member_count: 1,
});

beforeEach(() => {
  useAuthStore.setState({ user: null, loading: true });
  useSplitStore.getState().setSplitChannel(null);
  enterDesktopHost();
  localStorage.setItem('access_token', 'a');
  localStorage.setItem('qn_onboarding_done', 'true');
  server.use(
    http.get(`${API}/users/me`, () => HttpResponse.json({ id: '1', username: 'alice' })),
    http.get(`${API}/user/settings`, () => HttpResponse.json({})),
    http.get(`${API}/servers`, () => HttpResponse.json(servers)),
    http.get(`${API}/servers/:sid`, ({ params }) => HttpResponse.json(detail(String(params.sid)))),
    http.post(`${API}/auth/ws-ticket`, () => HttpResponse.json({ error: 'Indisponible' }, { status: 503 })),
    // everything else the pages list (messages, members, unread, mentions, …) is empty here
    http.get(`${API}/*`, () => HttpResponse.json([])),
    http.post(`${API}/*`, () => HttpResponse.json({})),
  );
});

const pane = () => screen.getByRole('complementary', { name: 'Panneau split' });
const mainPage = () => document.querySelector('.qn-main-page') as HTMLElement;

describe('split view', () => {
  test('keeps its own server and channel while the main view goes to the friends page and another server', async () => {
    const user = userEvent.setup();
    renderApp('/servers/1/channels/42');
    await screen.findByRole('main');
    await within(mainPage()).findByRole('textbox', { name: 'Message dans #général' });
    await user.click(within(mainPage()).getByRole('button', { name: 'Ouvrir en split (Ctrl+Shift+S pour fermer)' }));
    expect(await within(pane()).findByRole('textbox', { name: 'Message dans #général' })).toBeInTheDocument();
    expect(sessionStorage.getItem('qn_split_channel')).toBe('42');
    expect(sessionStorage.getItem('qn_split_server')).toBe('1');

    await user.click(screen.getByRole('link', { name: 'Messages privés' }));
    await waitFor(() => expect(currentPath.value).toBe('/friends'));
    expect(within(pane()).getByRole('heading', { name: 'général' })).toBeInTheDocument();
    expect(within(pane()).getByRole('textbox', { name: 'Message dans #général' })).toBeInTheDocument();

    await user.click(screen.getByRole('link', { name: 'Jeux' }));
    await within(mainPage()).findByRole('textbox', { name: 'Message dans #tournois' });
    expect(currentPath.value).toBe('/servers/2/channels/9');
    expect(within(pane()).getByRole('textbox', { name: 'Message dans #général' })).toBeInTheDocument();

    // swapping across servers: each side takes the other's server with its channel
    await user.click(within(pane()).getByRole('button', { name: 'Échanger avec le panneau principal' }));
    await waitFor(() => expect(currentPath.value).toBe('/servers/1/channels/42'));
    expect(await within(pane()).findByRole('textbox', { name: 'Message dans #tournois' })).toBeInTheDocument();
    expect(await within(mainPage()).findByRole('textbox', { name: 'Message dans #général' })).toBeInTheDocument();
    expect(useSplitStore.getState()).toMatchObject({ splitServerId: '2', splitChannelId: '9' });
  });
});

describe('split view refusals', () => {
  const withVoice = (sid: string) => {
    const d = detail(sid);
    return { ...d, channels: [...d.channels, { id: '43', name: 'Salon vocal', type: 'voice', server_id: sid, position: 1, category_id: null }] };
  };
  beforeEach(() => {
    server.use(http.get(`${API}/servers/:sid`, ({ params }) => HttpResponse.json(withVoice(String(params.sid)))));
  });
  const splitKey = () => fireEvent.keyDown(window, { key: 'S', ctrlKey: true, shiftKey: true });

  test('Ctrl+Shift+S on a voice channel says why and opens no pane; on a text channel it opens', async () => {
    const user = userEvent.setup();
    renderApp('/servers/1/channels/43');
    await within(await screen.findByRole('navigation', { name: 'Navigation principale' })).findByText('Salon vocal');
    await waitFor(() => expect(mainPage()).not.toBeEmptyDOMElement());
    splitKey();
    expect(await screen.findByText("Les canaux vocaux, vidéo et scène ne s'ouvrent pas dans le panneau split")).toBeInTheDocument();
    expect(screen.queryByRole('complementary', { name: 'Panneau split' })).toBeNull();
    expect(useSplitStore.getState().splitChannelId).toBeNull();

    await user.click(within(screen.getByRole('navigation', { name: 'Navigation principale' })).getByRole('button', { name: /général/ }));
    await within(mainPage()).findByRole('textbox', { name: 'Message dans #général' });
    splitKey();
    expect(await within(pane()).findByRole('textbox', { name: 'Message dans #général' })).toBeInTheDocument();

    // nor can the voice channel come over by a swap
    await user.click(within(screen.getByRole('navigation', { name: 'Navigation principale' })).getByRole('button', { name: /Salon vocal/ }));
    await waitFor(() => expect(currentPath.value).toBe('/servers/1/channels/43'));
    expect(within(pane()).getByRole('button', { name: 'Fermer le split (Ctrl+Shift+S)' })).toBeInTheDocument();
    expect(within(pane()).queryByRole('button', { name: 'Échanger avec le panneau principal' })).toBeNull();
  });

  test('a pane restored on a voice channel closes with the same notice instead of staying empty', async () => {
    useSplitStore.getState().setSplitChannel('43', '1');
    renderApp('/friends');
    expect(await screen.findByText("Les canaux vocaux, vidéo et scène ne s'ouvrent pas dans le panneau split")).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByRole('complementary', { name: 'Panneau split' })).toBeNull());
    expect(sessionStorage.getItem('qn_split_channel')).toBeNull();
  });
});

describe('unknown server', () => {
  test('says so with a way back to the home page', async () => {
    server.use(http.get(`${API}/servers/99`, () => HttpResponse.json({ error: 'Serveur introuvable' }, { status: 404 })));
    const user = userEvent.setup();
    renderApp('/servers/99');
    const page = await within(await screen.findByRole('main')).findByRole('region', { name: 'Serveur introuvable' });
    expect(within(page).getByRole('heading', { name: 'Serveur introuvable' })).toBeInTheDocument();
    await user.click(within(page).getByRole('link', { name: "Retour à l'accueil" }));
    await waitFor(() => expect(currentPath.value).toBe('/friends'));
  });
});

describe('search shortcut', () => {
  test('Ctrl+F toggles the channel search panel instead of the browser find; Ctrl+Shift+F and other pages do nothing', async () => {
    renderApp('/servers/1/channels/42');
    await screen.findByRole('main');
    await within(mainPage()).findByRole('textbox', { name: 'Message dans #général' });
    const press = (init: KeyboardEventInit) => {
      const e = new KeyboardEvent('keydown', { key: 'f', bubbles: true, cancelable: true, ...init });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    };
    expect(press({ ctrlKey: true, shiftKey: true, key: 'F' })).toBe(false);
    expect(screen.queryByRole('complementary', { name: 'Rechercher' })).toBeNull();
    expect(press({ ctrlKey: true })).toBe(true);
    expect(await screen.findByRole('complementary', { name: 'Rechercher' })).toBeInTheDocument();
    expect(press({ metaKey: true })).toBe(true);
    await waitFor(() => expect(screen.queryByRole('complementary', { name: 'Rechercher' })).toBeNull());

    await userEvent.setup().click(screen.getByRole('link', { name: 'Messages privés' }));
    await waitFor(() => expect(currentPath.value).toBe('/friends'));
    expect(press({ ctrlKey: true })).toBe(false);
  });
});

describe('narrow windows', () => {
  const wide = { matchMedia: window.matchMedia, innerWidth: window.innerWidth };
  beforeEach(() => {
    window.matchMedia = (query: string) => ({ ...wide.matchMedia(query), matches: query === '(max-width: 767px)' });
    window.innerWidth = 400;
  });
  afterEach(() => {
    window.matchMedia = wide.matchMedia;
    window.innerWidth = wide.innerWidth;
  });

  const drawerOpen = () => document.querySelector('.qn-layout')!.classList.contains('qn-drawer-open');
  const swipe = (el: Element, from: [number, number], to: [number, number]) => {
    fireEvent.touchStart(el, { touches: [{ clientX: from[0], clientY: from[1] }] });
    fireEvent.touchMove(el, { touches: [{ clientX: to[0], clientY: to[1] }] });
    fireEvent.touchEnd(el, { changedTouches: [{ clientX: to[0], clientY: to[1] }] });
  };

  test('the channel header opens the drawer in place of the layout button, which comes back on other pages', async () => {
    const user = userEvent.setup();
    renderApp('/servers/1/channels/42');
    const opener = await screen.findByRole('button', { name: 'Ouvrir la liste des canaux' });
    expect(screen.queryByRole('button', { name: 'Ouvrir la navigation' })).not.toBeInTheDocument();
    expect(drawerOpen()).toBe(false);
    await user.click(opener);
    expect(drawerOpen()).toBe(true);
    await user.click(document.querySelector('.qn-drawer-backdrop')!);
    expect(drawerOpen()).toBe(false);

    await user.click(opener);
    await user.click(screen.getByRole('link', { name: 'Messages privés' }));
    await waitFor(() => expect(currentPath.value).toBe('/friends'));
    expect(drawerOpen()).toBe(false);
    expect(screen.queryByRole('button', { name: 'Ouvrir la liste des canaux' })).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Ouvrir la navigation' })).toBeInTheDocument();
  });

  test('the members and pinned panels close on a rightward swipe over 70 px that stays within 60 px vertically', async () => {
    const user = userEvent.setup();
    renderApp('/servers/1/channels/42');
    await user.click(await screen.findByRole('button', { name: 'Liste des membres' }));
    const members = screen.getByRole('complementary', { name: 'Membres' });
    swipe(members, [100, 300], [170, 300]);
    swipe(members, [100, 300], [200, 360]);
    swipe(members, [200, 300], [100, 300]);
    expect(members).toBeInTheDocument();
    swipe(members, [100, 300], [171, 340]);
    expect(members).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Messages épinglés' }));
    const pinned = screen.getByRole('complementary', { name: 'Messages épinglés' });
    swipe(pinned, [100, 300], [300, 250]);
    expect(pinned).not.toBeInTheDocument();
  });

  test('a mostly vertical drag of more than 24 px on the list takes the focus out of the composer', async () => {
    renderApp('/servers/1/channels/42');
    const composer = await screen.findByRole('textbox', { name: 'Message dans #général' });
    const list = screen.getByRole('log', { name: 'Historique des messages' });
    composer.focus();
    swipe(list, [200, 300], [200, 276]);
    swipe(list, [200, 300], [180, 270]);
    expect(composer).toHaveFocus();
    swipe(list, [200, 300], [175, 340]);
    expect(composer).not.toHaveFocus();
  });
});
