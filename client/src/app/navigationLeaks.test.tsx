import { afterEach, beforeEach, expect, test } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../core/session/authStore';
import { useGatewayStore } from '../core/gateway/gateway';
import { enterDesktopHost, mockService } from '../test/msw';
import { currentPath, renderApp } from '../test/renderApp';

const server = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

const servers = [
  { id: '1', name: 'Quillnest', owner_id: '1', icon: null },
  { id: '2', name: 'Jeux', owner_id: '1', icon: null },
];
const channels: Record<string, { id: string; name: string }[]> = {
  '1': [{ id: '42', name: 'général' }],
  '2': [{ id: '9', name: 'tournois' }],
};
const detail = (sid: string) => ({
  server: { ...servers.find((s) => s.id === sid)!, member_count: 1 },
  channels: channels[sid]!.map((c, i) => ({ ...c, type: 'text', server_id: sid, position: i, category_id: null })),
  roles: [],
  my_role_ids: [],
  boost_level: 0,
  boost_count: 0,
  member_count: 1,
});

/** Live listeners on window and document, and live intervals, counted from the wrappers' installation on. */
function countLive() {
  const proto = EventTarget.prototype;
  const add = proto.addEventListener;
  const remove = proto.removeEventListener;
  const live = new Set<string>();
  const fns = new Map<unknown, number>();
  const key = (t: EventTarget, type: string, fn: unknown, opts: unknown) => {
    if (!fns.has(fn)) fns.set(fn, fns.size);
    const capture = typeof opts === 'boolean' ? opts : !!(opts as { capture?: boolean } | undefined)?.capture;
    return `${t === window ? 'window' : 'document'} ${type} ${capture} ${fns.get(fn)}`;
  };
  proto.addEventListener = function (this: EventTarget, type: string, fn: unknown, opts?: unknown) {
    if (fn && (this === window || this === document) && !(opts as { once?: boolean } | undefined)?.once) live.add(key(this, type, fn, opts));
    return add.call(this, type, fn as EventListener, opts as AddEventListenerOptions);
  } as typeof proto.addEventListener;
  proto.removeEventListener = function (this: EventTarget, type: string, fn: unknown, opts?: unknown) {
    if (this === window || this === document) live.delete(key(this, type, fn, opts));
    return remove.call(this, type, fn as EventListener, opts as EventListenerOptions);
  } as typeof proto.removeEventListener;
  const setI = window.setInterval;
  const clearI = window.clearInterval;
  const intervals = new Set<number>();
  window.setInterval = ((...a: Parameters<typeof setI>) => {
    const id = setI(...a);
    intervals.add(id);
    return id;
  }) as typeof setI;
  window.clearInterval = ((id?: number) => {
    if (id !== undefined) intervals.delete(id);
    clearI(id);
  }) as typeof clearI;
  return {
    snapshot: () => {
      const gw = useGatewayStore.getState();
      const handlers: Record<string, number> = {};
      for (const [type, list] of gw.handlers) handlers[type] = list.length;
      return { listeners: [...live].map((k) => k.replace(/ \d+$/, '')).sort(), intervals: intervals.size, handlers, onOpen: gw._openCallbacks.size };
    },
    restore: () => {
      proto.addEventListener = add;
      proto.removeEventListener = remove;
      window.setInterval = setI;
      window.clearInterval = clearI;
    },
  };
}

let counter: ReturnType<typeof countLive>;

beforeEach(() => {
  useAuthStore.setState({ user: null, loading: true });
  enterDesktopHost();
  localStorage.setItem('access_token', 'a');
  localStorage.setItem('qn_onboarding_done', 'true');
  server.use(
    http.get(`${API}/users/me`, () => HttpResponse.json({ id: '1', username: 'alice' })),
    http.get(`${API}/user/settings`, () => HttpResponse.json({})),
    http.get(`${API}/servers`, () => HttpResponse.json(servers)),
    http.get(`${API}/servers/:sid`, ({ params }) => HttpResponse.json(detail(String(params.sid)))),
    http.post(`${API}/auth/ws-ticket`, () => HttpResponse.json({ error: 'Indisponible' }, { status: 503 })),
    http.get(`${API}/*`, () => HttpResponse.json([])),
    http.post(`${API}/*`, () => HttpResponse.json({})),
  );
  counter = countLive();
});

afterEach(() => counter.restore());

const main = () => document.querySelector('.qn-main-page') as HTMLElement;

test('going round channels, panels, another server and the friends page leaves no listener, interval or gateway handler behind', async () => {
  const user = userEvent.setup();
  renderApp('/servers/1/channels/42');
  await within(await screen.findByRole('main')).findByRole('textbox', { name: 'Message dans #général' });

  const round = async () => {
    for (const panel of ['Liste des membres', 'Messages épinglés', 'Fils de discussion', 'Rechercher dans le canal (Ctrl+F)']) {
      const button = () => within(main()).getByRole('button', { name: panel });
      const before = button().getAttribute('aria-pressed');
      await user.click(button());
      await waitFor(() => expect(button().getAttribute('aria-pressed')).not.toBe(before));
      await user.click(button());
      await waitFor(() => expect(button().getAttribute('aria-pressed')).toBe(before));
    }
    await user.click(screen.getByRole('link', { name: 'Jeux' }));
    await within(main()).findByRole('textbox', { name: 'Message dans #tournois' });
    await user.click(screen.getByRole('link', { name: 'Messages privés' }));
    await waitFor(() => expect(currentPath.value).toBe('/friends'));
    await user.click(screen.getByRole('link', { name: 'Quillnest' }));
    await within(main()).findByRole('textbox', { name: 'Message dans #général' });
  };

  // The first round loads every page and panel once; what it registers for good is the baseline.
  await round();
  const baseline = counter.snapshot();
  expect(Object.keys(baseline.handlers).length).toBeGreaterThan(0);
  await round();
  await round();
  expect(counter.snapshot()).toEqual(baseline);
});
