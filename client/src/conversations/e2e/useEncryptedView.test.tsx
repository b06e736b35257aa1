import { beforeEach, describe, expect, test, vi } from 'vitest';
import type { ReactNode } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import toast from 'react-hot-toast';
import { useGatewayStore } from '../../core/gateway/gateway';
import { useAuthStore } from '../../core/session/authStore';
import { enterDesktopHost, mockService } from '../../test/msw';
import { decryptText, deriveMessageKey, encryptText, exportPublicKey, generateKeyPair } from './e2eCrypto';
import { memoryKeyStore, type KeyStore } from './keyStore';
import { UNREADABLE } from './e2eModel';
import { useEncryptedView } from './useEncryptedView';

const server = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

beforeEach(() => {
  enterDesktopHost();
  useAuthStore.setState({ user: { id: 'u1', username: 'alice', avatar: null } });
});

/** bob with a published key; the service's keys, history and received posts in memory. */
async function world(history: (bobKey: CryptoKey) => Promise<unknown[]> = async () => []) {
  const bob = await generateKeyPair();
  const keys = new Map<string, string>([['u2', await exportPublicKey(bob.publicKey)]]);
  const posted: string[] = [];
  let stored: unknown[] = [];
  server.use(
    http.get(`${API}/users/:id/pubkey`, ({ params }) => {
      const k = keys.get(String(params.id));
      return k ? HttpResponse.json({ pub_key: k }) : HttpResponse.json({ error: 'Aucune clé publique' }, { status: 404 });
    }),
    http.post(`${API}/users/me/pubkey`, async ({ request }) => {
      keys.set('u1', ((await request.json()) as { pub_key: string }).pub_key);
      return HttpResponse.json({ ok: true });
    }),
    http.get(`${API}/dms/d1/e2e`, () => HttpResponse.json(stored)),
    http.post(`${API}/dms/d1/e2e`, async ({ request }) => {
      posted.push(((await request.json()) as { ciphertext: string }).ciphertext);
      return HttpResponse.json({ id: 'e9' }, { status: 201 });
    }),
  );
  const store = memoryKeyStore();
  /** bob's view of the message key, once alice has published hers */
  const bobKey = () => deriveMessageKey(bob.privateKey, keys.get('u1')!);
  return {
    store,
    posted,
    bobKey,
    async fillHistory() {
      stored = await history(await bobKey());
    },
  };
}

function render(store: KeyStore, partnerId: string | null = 'u2') {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={qc}>{children}</QueryClientProvider>;
  return { qc, ...renderHook(() => useEncryptedView({ dmId: 'd1', partnerId, partnerName: 'bob', store }), { wrapper }) };
}

const emit = (m: Record<string, unknown>) => useGatewayStore.getState().handlers.get('DM_E2E_MESSAGE')?.forEach((h) => h({ type: 'DM_E2E_MESSAGE', ...m }));

describe('activation', () => {
  test.each([
    ['the partner is not known yet', null, undefined, 'Conversation non chargée, réessayez'],
    ['no key store on this engine (jsdom has no IndexedDB)', 'u2', 'indexedDB', "Impossible d'activer le chiffrement E2E"],
    ['the partner never published', 'u3', undefined, "bob n'a pas encore activé le chiffrement E2E"],
  ])('%s: "%s"', async (_what, partnerId, realStore, text) => {
    const { store } = await world();
    const error = vi.spyOn(toast, 'error');
    const { result } = renderHook(
      () => useEncryptedView({ dmId: 'd1', partnerId, partnerName: 'bob', ...(realStore ? {} : { store }) }),
      { wrapper: ({ children }) => <QueryClientProvider client={new QueryClient()}>{children}</QueryClientProvider> },
    );
    await act(() => result.current.activate());
    expect(error).toHaveBeenCalledWith(text);
    expect(result.current.on).toBe(false);
  });

  test('on: success toast, history read in the service’s order with placeholders and defaults', async () => {
    const w = await world(async (key) => [
      { id: 'e1', ciphertext: await encryptText('premier', key), sender_id: 'u2', sender_username: 'bob', created_at: '2026-01-01T10:00:00Z' },
      { id: 'e2', ciphertext: 'AAAA-not-a-message', sender_id: 'u2', sender_username: 'bob' },
      { id: 'e3', ciphertext: await encryptText('troisième', key), sender_id: 'u2' },
    ]);
    const success = vi.spyOn(toast, 'success');
    const { result } = render(w.store);
    await act(() => result.current.activate());
    expect(success).toHaveBeenCalledWith('Chiffrement E2E activé 🔒', { icon: '🔐' });
    await w.fillHistory();
    act(() => result.current.deactivate());
    await act(() => result.current.activate());
    await waitFor(() => expect(result.current.messages.map((m) => [m.id, m.content, m.sender_username])).toEqual([
      ['e1', 'premier', 'bob'],
      ['e2', UNREADABLE, 'bob'],
      ['e3', 'troisième', 'bob'],
    ]));
    act(() => result.current.deactivate());
    expect(result.current.messages).toEqual([]);
  });
});

test('turned off while the activation still runs: it stays off', async () => {
  const { store } = await world();
  let release = () => {};
  const gate = new Promise<void>((r) => (release = r));
  const { result } = render(store);
  server.use(http.get(`${API}/users/u2/pubkey`, async () => {
    await gate;
    return HttpResponse.json({ error: 'x' }, { status: 404 });
  }));
  const success = vi.spyOn(toast, 'success');
  const error = vi.spyOn(toast, 'error');
  let running!: Promise<void>;
  act(() => {
    running = result.current.activate();
  });
  act(() => result.current.deactivate());
  release();
  await act(() => running);
  expect(result.current.on).toBe(false);
  expect([success.mock.calls, error.mock.calls]).toEqual([[], []]);
});

describe('while on', () => {
  async function activeView() {
    const w = await world();
    const { result } = render(w.store);
    await act(() => result.current.activate());
    expect(result.current.on).toBe(true);
    return { ...w, result };
  }

  test('live messages: the partner’s are read and appended once; an echo of mine or a third party’s is ignored; an unreadable one toasts', async () => {
    const { result, bobKey } = await activeView();
    const error = vi.spyOn(toast, 'error');
    const key = await bobKey();
    const live = async (id: string, sender_id: string, text: string | null) =>
      act(async () => emit({ dm_id: 'd1', message: { id, sender_id, ciphertext: text === null ? 'A'.repeat(40) : await encryptText(text, key) } }));
    await live('l1', 'u2', 'en direct');
    await live('l1', 'u2', 'en direct');
    await live('l2', 'u1', 'mon écho');
    await live('l3', 'u3', 'intrus');
    await act(async () => emit({ dm_id: 'other', message: { id: 'l4', sender_id: 'u2', ciphertext: await encryptText('ailleurs', key) } }));
    await waitFor(() => expect(result.current.messages.map((m) => m.content)).toEqual(['en direct']));
    await live('l5', 'u2', null);
    await waitFor(() => expect(error).toHaveBeenCalledWith('Message E2E impossible à déchiffrer'));
    expect(result.current.messages).toHaveLength(1);
  });

  test('sending: encrypted for the partner, appended with my fields; a failure toasts and reports it', async () => {
    const { result, posted, bobKey } = await activeView();
    let sent = false;
    await act(async () => {
      sent = await result.current.send('chiffre-moi');
    });
    expect(sent).toBe(true);
    expect(posted).toHaveLength(1);
    expect(posted[0]).not.toContain('chiffre');
    expect(await decryptText(posted[0], await bobKey())).toBe('chiffre-moi');
    expect(result.current.messages).toEqual([
      { id: 'e9', content: 'chiffre-moi', sender_id: 'u1', sender_username: 'alice', sender_avatar: null, created_at: expect.any(String) },
    ]);

    server.use(http.post(`${API}/dms/d1/e2e`, () => HttpResponse.json({ error: 'Panne' }, { status: 500 })));
    const error = vi.spyOn(toast, 'error');
    await act(async () => {
      sent = await result.current.send('perdu ?');
    });
    expect(sent).toBe(false);
    expect(error).toHaveBeenCalledWith('Envoi E2E impossible');
    expect(await result.current.send('   ')).toBe(false);
  });
});
