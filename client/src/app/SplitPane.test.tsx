import { beforeEach, describe, expect, test } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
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

describe('split pane', () => {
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
