import { beforeEach, expect, test } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../../core/session/authStore';
import { enterDesktopHost, mockService } from '../../test/msw';
import { currentPath, renderApp } from '../../test/renderApp';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;
const inviter = { id: 'u-bob', username: 'bob', discriminator: '0002', avatar: null, status: 'idle' };

function signedIn(as: string | null) {
  service.use(
    http.get(`${API}/users/me`, () => (as ? HttpResponse.json({ id: as, username: as }) : HttpResponse.json({ error: 'Non connecté' }, { status: 401 }))),
    http.post(`${API}/auth/refresh`, () => HttpResponse.json({ error: 'Non' }, { status: 401 })),
    http.post(`${API}/auth/ws-ticket`, () => HttpResponse.json({ error: 'Indisponible' }, { status: 503 })),
    http.get(`${API}/friend-invite/ok`, () => HttpResponse.json({ user: inviter })),
    http.get(`${API}/*`, () => HttpResponse.json([])),
  );
  if (as) localStorage.setItem('access_token', 'a');
}

beforeEach(() => {
  useAuthStore.setState({ user: null, loading: true });
  enterDesktopHost();
  localStorage.setItem('qn_onboarding_done', 'true');
});

test('an unknown code: toast and invalid page', async () => {
  signedIn(null);
  let answer = () => {};
  const held = new Promise<void>((resolve) => (answer = resolve));
  service.use(
    http.get(`${API}/friend-invite/perdu`, async () => {
      await held;
      return HttpResponse.json({ error: 'Introuvable' }, { status: 404 });
    }),
  );
  renderApp('/friend-invite/perdu');
  expect(await screen.findByRole('status', { name: "Chargement de l'invitation" })).toBeInTheDocument();
  answer();
  expect(await screen.findByText('Invitation invalide ou expirée')).toBeInTheDocument();
  expect(screen.getByRole('heading', { name: 'Invitation invalide' })).toBeInTheDocument();
  expect(screen.getByText("Ce lien est expiré ou n'existe pas.")).toBeInTheDocument();
});

test('signed out: the inviter card and sign-in with the way back', async () => {
  const user = userEvent.setup();
  signedIn(null);
  renderApp('/friend-invite/ok');
  expect(await screen.findByRole('heading', { name: 'bob#0002' })).toBeInTheDocument();
  expect(screen.getByRole('img', { name: 'Absent' })).toBeInTheDocument();
  expect(screen.getByText(/t'invite à rejoindre ses amis sur/)).toHaveTextContent("t'invite à rejoindre ses amis sur Quillnest");
  await user.click(screen.getByRole('button', { name: 'Se connecter pour accepter' }));
  await waitFor(() => expect(currentPath.value).toBe('/login?redirect=%2Ffriend-invite%2Fok'));
});

test('my own link has nothing to accept', async () => {
  signedIn('u-bob');
  renderApp('/friend-invite/ok');
  expect(await screen.findByText("C'est ton propre lien d'invitation.")).toBeInTheDocument();
  expect(screen.queryByRole('button', { name: "Accepter l'invitation" })).toBeNull();
  expect(screen.getByRole('button', { name: "Retour à l'accueil" })).toBeInTheDocument();
});

test('signed in: accepting makes us friends, a refusal shows the service error', async () => {
  const user = userEvent.setup();
  signedIn('u-carol');
  let answer: HttpResponse<never> | HttpResponse<{ error: string }> = HttpResponse.json({ error: 'Vous êtes déjà amis' }, { status: 400 });
  service.use(http.post(`${API}/friend-invite/ok/accept`, () => answer));
  renderApp('/friend-invite/ok');
  await user.click(await screen.findByRole('button', { name: "Accepter l'invitation" }));
  expect(await screen.findByText('Vous êtes déjà amis')).toBeInTheDocument();
  expect(currentPath.value).toBe('/friend-invite/ok');
  answer = HttpResponse.json({ ok: true }) as never;
  await user.click(screen.getByRole('button', { name: "Accepter l'invitation" }));
  expect(await screen.findByText('Tu es maintenant ami(e) avec bob !')).toBeInTheDocument();
  await waitFor(() => expect(currentPath.value).not.toBe('/friend-invite/ok'));
});
