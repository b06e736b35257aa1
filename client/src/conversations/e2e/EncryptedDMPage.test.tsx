import { beforeEach, describe, expect, test, vi } from 'vitest';
import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../../core/session/authStore';
import { useGatewayStore, type GatewayMessage } from '../../core/gateway/gateway';
import { useMessageStore } from '../../messaging';
import { enterDesktopHost, mockService } from '../../test/msw';
import { renderApp } from '../../test/renderApp';
import { exportPublicKey, generateKeyPair } from './e2eCrypto';
import { indexedDbKeyStore } from './keyStore';
import { digitGroups, safetyNumber } from './safetyNumber';

// jsdom has no IndexedDB: the page gets the same store in memory.
vi.mock('./keyStore', async (original) => {
  const real = await original<typeof import('./keyStore')>();
  return { ...real, indexedDbKeyStore: real.memoryKeyStore() };
});

const server = mockService();
const freshKey = async () => exportPublicKey((await generateKeyPair()).publicKey);
/** what the service serves as bob's key and what it was given as alice's */
const keys = { bob: '', alice: '' };
const API = `${__SERVICE_ORIGIN__}/api`;
const fetched: string[] = [];
server.events.on('request:start', ({ request }) => {
  if (request.method === 'GET') fetched.push(new URL(request.url).pathname.replace('/api', ''));
});

const emit = (msg: GatewayMessage) => act(() => (useGatewayStore.getState().handlers.get(msg.type) ?? []).forEach((h) => h(msg)));

beforeEach(async () => {
  fetched.length = 0;
  (indexedDbKeyStore as unknown as { entries: Map<string, unknown> }).entries.clear();
  useAuthStore.setState({ user: null, loading: true });
  useMessageStore.getState().reset();
  useGatewayStore.setState({ send: () => {} });
  enterDesktopHost();
  localStorage.setItem('access_token', 'a');
  localStorage.setItem('qn_onboarding_done', 'true');
  keys.bob = await freshKey();
  keys.alice = '';
  server.use(
    http.get(`${API}/users/me`, () => HttpResponse.json({ id: 'u1', username: 'alice' })),
    http.get(`${API}/user/settings`, () => HttpResponse.json({})),
    http.post(`${API}/auth/ws-ticket`, () => HttpResponse.json({ error: 'Indisponible' }, { status: 503 })),
    http.get(`${API}/servers`, () => HttpResponse.json([])),
    http.get(`${API}/friends/*`, () => HttpResponse.json([])),
    http.get(`${API}/user/*`, () => HttpResponse.json([])),
    http.get(`${API}/unread`, () => HttpResponse.json([])),
    http.get(`${API}/dms`, () => HttpResponse.json([{ id: 'd1', username: 'bob', other_user_id: 'u2', status: 'online', last_message_content: null }])),
    http.get(`${API}/dms/d1/messages`, () => HttpResponse.json([{ id: 'm1', sender_id: 'u2', sender_username: 'bob', content: 'en clair', created_at: '2026-06-01T10:00:00Z' }])),
    http.get(`${API}/dms/d1/pins`, () => HttpResponse.json([])),
    http.post(`${API}/dms/d1/read`, () => HttpResponse.json({ ok: true })),
    http.get(`${API}/users/u2/pubkey`, () => HttpResponse.json({ pub_key: keys.bob })),
    http.get(`${API}/users/u1/pubkey`, () => (keys.alice ? HttpResponse.json({ pub_key: keys.alice }) : HttpResponse.json({ error: 'Aucune clé' }, { status: 404 }))),
    http.post(`${API}/users/me/pubkey`, async ({ request }) => {
      keys.alice = ((await request.json()) as { pub_key: string }).pub_key;
      return HttpResponse.json({ ok: true });
    }),
    http.get(`${API}/dms/d1/e2e`, () => HttpResponse.json([])),
  );
});

describe('the conversation page with the encrypted view', () => {
  test('on: badge, no pins, no ordinary history or live messages; off brings them back', async () => {
    const user = userEvent.setup();
    const { queryClient } = renderApp('/dms/d1');
    const page = await screen.findByRole('region', { name: '@bob' });
    await within(await within(page).findByRole('log', { name: 'Historique des messages' })).findByText('en clair');
    expect(within(page).queryByText('E2E chiffré')).not.toBeInTheDocument();

    await user.click(within(page).getByRole('button', { name: 'Activer le chiffrement de bout en bout' }));
    expect(await within(page).findByText('E2E chiffré')).toBeInTheDocument();
    expect(await screen.findByText('Chiffrement E2E activé 🔒')).toBeInTheDocument();
    expect(within(page).getByRole('button', { name: 'Désactiver le chiffrement de bout en bout' })).toHaveAttribute('title', 'Désactiver le chiffrement E2E');
    expect(within(page).queryByRole('button', { name: 'Messages épinglés' })).not.toBeInTheDocument();
    expect(within(page).queryByRole('log', { name: 'Historique des messages' })).not.toBeInTheDocument();
    expect(within(page).queryByRole('textbox', { name: 'Message @bob' })).not.toBeInTheDocument();
    expect(within(page).getByRole('textbox', { name: 'Message chiffré à @bob' })).toHaveFocus();
    expect(within(page).getByText('Conversation chiffrée de bout en bout')).toBeInTheDocument();

    // set aside: refetching everything leaves the ordinary history and pins alone, and DM_MESSAGE adds nothing
    fetched.length = 0;
  (indexedDbKeyStore as unknown as { entries: Map<string, unknown> }).entries.clear();
    await act(() => queryClient.invalidateQueries());
    await waitFor(() => expect(fetched).toContain('/dms/d1/e2e'));
    expect(fetched.filter((p) => p === '/dms/d1/messages' || p === '/dms/d1/pins')).toEqual([]);
    emit({ type: 'DM_MESSAGE', dm_id: 'd1', message: { id: 'm2', sender_id: 'u2', content: 'pendant' } });
    expect(useMessageStore.getState().messagesByChannel.d1?.map((m) => m.id)).toEqual(['m1']);

    await user.click(within(page).getByRole('button', { name: 'Désactiver le chiffrement de bout en bout' }));
    await within(await within(page).findByRole('log', { name: 'Historique des messages' })).findByText('en clair');
    expect(within(page).getByRole('button', { name: 'Messages épinglés' })).toBeInTheDocument();
    expect(within(page).queryByText('E2E chiffré')).not.toBeInTheDocument();
    emit({ type: 'DM_MESSAGE', dm_id: 'd1', message: { id: 'm3', sender_id: 'u2', content: 'après' } });
    expect(await within(page).findByText('après')).toBeInTheDocument();
  });

  test('safety number: the digits of both keys, a verified mark per key of bob, and a warning that says whether the old key was verified', async () => {
    const user = userEvent.setup();
    renderApp('/dms/d1');
    const page = await screen.findByRole('region', { name: '@bob' });
    const toggle = async () => {
      await user.click(within(page).getByRole('button', { name: 'Désactiver le chiffrement de bout en bout' }));
      await user.click(within(page).getByRole('button', { name: 'Activer le chiffrement de bout en bout' }));
    };
    const openDialog = async (from: HTMLElement, name: string) => {
      await user.click(await within(from).findByRole('button', { name }));
      return screen.findByRole('dialog', { name: 'Numéro de sécurité avec bob' });
    };
    const expected = async () => digitGroups((await safetyNumber(keys.alice, keys.bob))!).join(' ');

    await user.click(await within(page).findByRole('button', { name: 'Activer le chiffrement de bout en bout' }));
    let dialog = await openDialog(page, 'Numéro de sécurité');
    expect(await within(dialog).findByText(await expected())).toHaveClass('qn-safety-digits');
    expect(within(dialog).getByText("Vous n'avez pas vérifié la clé de bob.")).toBeInTheDocument();
    await user.click(within(dialog).getByRole('button', { name: 'Fermer' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();

    // bob's key changes before alice verified anything
    const first = keys.bob;
    keys.bob = await freshKey();
    await toggle();
    let warning = await within(page).findByRole('alert');
    expect(warning).toHaveTextContent("L'ancienne clé de bob n'avait pas été vérifiée.");
    await user.click(within(warning).getByRole('button', { name: 'Accepter la nouvelle clé' }));
    await within(page).findByRole('textbox', { name: 'Message chiffré à @bob' });

    dialog = await openDialog(page, 'Numéro de sécurité');
    const second = await expected();
    expect(second).not.toBe(digitGroups((await safetyNumber(keys.alice, first))!).join(' '));
    await within(dialog).findByText(second);
    await user.click(within(dialog).getByRole('button', { name: 'Marquer comme vérifié' }));
    expect(await within(dialog).findByText('✅ Vous avez vérifié la clé de bob.')).toBeInTheDocument();
    expect(within(dialog).getByRole('button', { name: 'Retirer la vérification' })).toBeInTheDocument();
    expect(within(page).getByText('Clé vérifiée')).toBeInTheDocument();
    // turned off and on with the number open: the mark holds for the same key, and the number does not pop up again
    await toggle();
    expect(await within(page).findByText('Clé vérifiée')).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();

    // the verified key changes: the warning says so, the mark is gone, and the new number can be verified from it
    keys.bob = await freshKey();
    await toggle();
    warning = await within(page).findByRole('alert');
    expect(warning).toHaveTextContent("⚠️ La clé de chiffrement de bob a changé.Vous aviez vérifié l'ancienne clé de bob : cette vérification ne vaut pas pour la nouvelle.");
    expect(within(page).queryByText('Clé vérifiée')).not.toBeInTheDocument();
    dialog = await openDialog(warning, 'Voir le numéro de sécurité');
    await within(dialog).findByText(await expected());
    expect(within(dialog).getByText('Ce numéro est celui de la nouvelle clé de bob. La marquer comme vérifiée l\'accepte.')).toBeInTheDocument();
    expect(within(dialog).getByText("Vous n'avez pas vérifié la clé de bob.")).toBeInTheDocument();
    await user.click(within(dialog).getByRole('button', { name: 'Marquer comme vérifié' }));
    expect(await within(page).findByRole('textbox', { name: 'Message chiffré à @bob' })).toBeInTheDocument();
    expect(within(page).queryByRole('alert')).not.toBeInTheDocument();
    expect(within(page).getByText('Clé vérifiée')).toBeInTheDocument();
  });
});
