import { beforeEach, expect, test, vi } from 'vitest';
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../core/session/authStore';
import { enterDesktopHost, mockService } from '../test/msw';
import { renderApp } from '../test/renderApp';

// The desktop host's page lives on the app's own scheme: a service path given straight to the page reaches
// the app's asset table, never the service.
const server = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;
const up = (name: string) => `/uploads/${name}/${name}.png`;

const guild = { id: '1', name: 'Quillnest', owner_id: '1', icon: up('icon'), banner: up('banner') };
const detail = {
  server: { ...guild, member_count: 2 },
  channels: [{ id: '42', name: 'général', type: 'text', server_id: '1', position: 0, category_id: null }],
  roles: [],
  my_role_ids: [],
  boost_level: 0,
  boost_count: 0,
  member_count: 2,
};
const messages = [
  { id: 'm1', channel_id: '42', author_id: '2', author_username: 'bob', author_avatar: up('bob'), content: 'salut :chat:', created_at: '2026-03-01T08:00:00.000Z', reactions: [] },
  { id: 'm2', channel_id: '42', author_id: '2', author_username: 'bob', author_avatar: up('bob'), content: `[sticker:chat](${up('sticker')})`, created_at: '2026-03-01T08:01:00.000Z', reactions: [] },
];
const members = [
  { id: '1', user_id: '1', username: 'alice', avatar: up('alice'), role_ids: [] },
  { id: '2', user_id: '2', username: 'bob', avatar: up('bob'), role_ids: [] },
];

const fetched: { path: string; authorization: string | null }[] = [];

beforeEach(() => {
  fetched.length = 0;
  useAuthStore.setState({ user: null, loading: true });
  enterDesktopHost();
  localStorage.setItem('access_token', 'tok');
  localStorage.setItem('qn_onboarding_done', 'true');
  vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => `blob:quillnest://localhost/${(blob as Blob).type}`);
  vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
  server.use(
    http.get(`${__SERVICE_ORIGIN__}/uploads/*`, ({ request }) => {
      const path = new URL(request.url).pathname;
      fetched.push({ path, authorization: request.headers.get('authorization') });
      // the type names the file, so each object URL says which file it holds
      return new HttpResponse(new Blob(['png']), { headers: { 'content-type': `image/x-${path.split('/')[2]}` } });
    }),
    http.get(`${API}/users/me`, () => HttpResponse.json({ id: '1', username: 'alice', avatar: up('alice') })),
    http.get(`${API}/user/settings`, () => HttpResponse.json({})),
    http.get(`${API}/servers`, () => HttpResponse.json([guild])),
    http.get(`${API}/servers/1`, () => HttpResponse.json(detail)),
    http.get(`${API}/servers/1/members`, () => HttpResponse.json(members)),
    http.get(`${API}/servers/1/emojis`, () => HttpResponse.json([{ id: 'e1', name: 'chat', url: up('emoji') }])),
    http.get(`${API}/servers/1/channels/42/messages`, () => HttpResponse.json(messages)),
    http.post(`${API}/auth/ws-ticket`, () => HttpResponse.json({ error: 'Indisponible' }, { status: 503 })),
    http.get(`${API}/*`, () => HttpResponse.json([])),
    http.post(`${API}/*`, () => HttpResponse.json({})),
  );
});

/** The object URL the page shows for an upload. */
const shown = (name: string) => `blob:quillnest://localhost/image/x-${name}`;

test('on a channel page every stored picture comes through the HTTP client with the bearer: rail, header, rows, sticker, emoji, members', async () => {
  renderApp('/servers/1/channels/42');
  const main = await screen.findByRole('main');
  await within(main).findByText('salut');
  const memberList = within(main).getByRole('button', { name: 'Liste des membres' });
  if (memberList.getAttribute('aria-pressed') !== 'true') fireEvent.click(memberList);
  const wanted = ['icon', 'banner', 'bob', 'sticker', 'emoji', 'alice'].map(up);
  await waitFor(() => expect(fetched.map((f) => f.path)).toEqual(expect.arrayContaining(wanted)));
  expect(new Set(fetched.map((f) => f.authorization))).toEqual(new Set(['Bearer tok']));

  await waitFor(() => {
    const srcs = [...document.querySelectorAll('img')].map((img) => img.getAttribute('src'));
    expect(srcs.filter((s) => s !== null && !s.startsWith('blob:'))).toEqual([]);
    expect(srcs).toEqual(expect.arrayContaining(['icon', 'bob', 'sticker', 'emoji', 'alice'].map(shown)));
  });
  const header = document.querySelector<HTMLElement>('.qn-server-header-button')!;
  expect(header.style.backgroundImage).toBe(`url("${shown('banner')}")`);
});

test('the profile popover opened from a row shows the banner and picture the same way', async () => {
  server.use(
    http.get(`${API}/users/2`, () => HttpResponse.json({ id: '2', username: 'bob', avatar: up('bob'), banner: up('bobbanner') })),
    http.get(`${API}/users/2/profile`, () => HttpResponse.json({ relationship: 'none' })),
  );
  renderApp('/servers/1/channels/42');
  const main = await screen.findByRole('main');
  await within(main).findByText('salut');
  fireEvent.click(within(main).getAllByRole('button', { name: 'Profil de bob' })[0]!);
  const pop = await screen.findByRole('dialog', { name: 'Profil de bob' });
  await waitFor(() =>
    expect([...pop.querySelectorAll('img')].map((img) => img.getAttribute('src'))).toEqual([shown('bobbanner'), shown('bob')]),
  );
});
