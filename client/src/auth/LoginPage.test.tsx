import { beforeEach, describe, expect, test } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../core/session/authStore';
import { mockService } from '../test/msw';
import { currentPath, renderApp } from '../test/renderApp';

const server = mockService();
const logins: Record<string, unknown>[] = [];
const alice = { id: '1', username: 'alice' };

beforeEach(() => {
  logins.length = 0;
  useAuthStore.setState({ user: null, loading: true });
  localStorage.setItem('qn_onboarding_done', 'true');
  server.use(
    http.get('/api/users/me', () => HttpResponse.json({ error: 'Non authentifié' }, { status: 401 })),
    http.get('/api/user/settings', () => HttpResponse.json({})),
  );
});

function loginAnswers(...answers: (() => Response)[]) {
  server.use(
    http.post('/api/auth/login', async ({ request }) => {
      logins.push((await request.json()) as Record<string, unknown>);
      return (answers.shift() ?? answers[0] ?? (() => HttpResponse.json({})))();
    }),
  );
}

const ok = () => HttpResponse.json({ access_token: 'a', refresh_token: 'r', user: alice });
const refused = (error?: string) => () => HttpResponse.json(error ? { error } : {}, { status: 401 });

async function fillAndSubmit() {
  await userEvent.type(await screen.findByLabelText('Email'), 'alice@quillnest.test');
  await userEvent.type(screen.getByLabelText('Mot de passe'), 'quillnest-demo');
  await userEvent.click(screen.getByRole('button', { name: 'Se connecter' }));
}

describe('sign-in page', () => {
  test.each([
    ['/login?redirect=%2Finvite%2Fabc', '/invite/abc'],
    ['/login?redirect=https%3A%2F%2Fevil.example', '/friends'],
    ['/login', '/friends'],
  ])('from %s lands on %s', async (start, target) => {
    loginAnswers(ok);
    renderApp(start);
    await fillAndSubmit();
    await waitFor(() => expect(currentPath.value).toBe(target));
  });

  test.each([
    ['the service text', refused('Email ou mot de passe incorrect'), 'Email ou mot de passe incorrect'],
    ['the fallback', refused(), 'Erreur de connexion'],
  ])('a refusal shows %s and keeps the form', async (_label, answer, text) => {
    loginAnswers(answer);
    renderApp('/login');
    await fillAndSubmit();
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.getByLabelText('Email')).toHaveValue('alice@quillnest.test');
    expect(screen.getByRole('button', { name: 'Se connecter' })).toBeEnabled();
    expect(currentPath.value).toBe('/login');
  });

  test('second factor: switch, filter, minimum length, back keeps the fields, code sent', async () => {
    loginAnswers(refused('totp_required'), ok);
    renderApp('/login');
    await fillAndSubmit();
    expect(await screen.findByText('Entrez votre code 2FA')).toBeInTheDocument();
    const code = screen.getByLabelText('Code 2FA ou code de secours');
    expect(code).toHaveFocus();
    await userEvent.type(code, '12 34-ab');
    expect(code).toHaveValue('1234-ab');
    await userEvent.clear(code);
    await userEvent.type(code, '12345');
    expect(screen.getByRole('button', { name: 'Valider le code' })).toBeDisabled();

    await userEvent.click(screen.getByRole('button', { name: '← Retour' }));
    expect(screen.getByLabelText('Email')).toHaveValue('alice@quillnest.test');
    expect(screen.getByLabelText('Mot de passe')).toHaveValue('quillnest-demo');
    expect(logins).toEqual([{ email: 'alice@quillnest.test', password: 'quillnest-demo' }]);
  });

  test('the code goes with the credentials and signs in', async () => {
    loginAnswers(refused('totp_required'), ok);
    renderApp('/login');
    await fillAndSubmit();
    await userEvent.type(await screen.findByLabelText('Code 2FA ou code de secours'), 'a1b2-c3d4');
    await userEvent.click(screen.getByRole('button', { name: 'Valider le code' }));
    await waitFor(() => expect(currentPath.value).toBe('/friends'));
    expect(logins[1]).toEqual({ email: 'alice@quillnest.test', password: 'quillnest-demo', totp_code: 'a1b2-c3d4' });
  });

  test('the eye button shows the password and stays out of the tab order', async () => {
    renderApp('/login');
    const password = await screen.findByLabelText('Mot de passe');
    const eye = screen.getByRole('button', { name: 'Afficher le mot de passe' });
    expect(eye).toHaveAttribute('tabindex', '-1');
    await userEvent.click(eye);
    expect(password).toHaveAttribute('type', 'text');
    expect(screen.getByRole('button', { name: 'Masquer le mot de passe' })).toBeInTheDocument();
  });
});
