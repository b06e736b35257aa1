import { beforeEach, describe, expect, test } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../core/session/authStore';
import { mockService } from '../test/msw';
import { currentPath, renderApp } from '../test/renderApp';

const server = mockService();

beforeEach(() => {
  useAuthStore.setState({ user: null, loading: true });
  localStorage.setItem('qn_onboarding_done', 'true');
  server.use(
    http.get('/api/users/me', () => HttpResponse.json({ error: 'Non authentifié' }, { status: 401 })),
    http.get('/api/user/settings', () => HttpResponse.json({})),
  );
});

describe('registration page', () => {
  test('strength label follows the password; a differing confirmation blocks the submit', async () => {
    renderApp('/register');
    const password = await screen.findByLabelText(/^Mot de passe/);
    await userEvent.type(password, 'abcdefgh');
    expect(screen.getByText('Faible')).toBeInTheDocument();
    await userEvent.type(password, 'A1!xyzw');
    expect(screen.getByText('Fort')).toBeInTheDocument();
    await userEvent.type(screen.getByLabelText('Confirmer le mot de passe'), 'other');
    expect(screen.getByText('Les mots de passe ne correspondent pas')).toBeInTheDocument();
    expect(screen.getByLabelText('Confirmer le mot de passe')).toHaveAttribute('aria-invalid', 'true');
    expect(screen.getByRole('button', { name: 'Créer un compte' })).toBeDisabled();
  });

  test.each([
    ['the service text', { error: 'Cet email est déjà utilisé' }, 'Cet email est déjà utilisé'],
    ['the fallback', {}, "Erreur lors de l'inscription"],
  ])('a refusal shows %s', async (_label, body, text) => {
    server.use(http.post('/api/auth/register', () => HttpResponse.json(body, { status: 409 })));
    renderApp('/register');
    await userEvent.type(await screen.findByLabelText("Nom d'utilisateur"), 'dave');
    await userEvent.type(screen.getByLabelText('Email'), 'dave@quillnest.test');
    await userEvent.type(screen.getByLabelText(/^Mot de passe/), 'longenough');
    await userEvent.type(screen.getByLabelText('Confirmer le mot de passe'), 'longenough');
    await userEvent.click(screen.getByRole('button', { name: 'Créer un compte' }));
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.getByLabelText("Nom d'utilisateur")).toHaveValue('dave');
  });

  test('success lands on /friends', async () => {
    server.use(http.post('/api/auth/register', () => HttpResponse.json({ access_token: 'a', refresh_token: 'r', user: { id: '9', username: 'dave' } })));
    renderApp('/register');
    await userEvent.type(await screen.findByLabelText("Nom d'utilisateur"), 'dave');
    await userEvent.type(screen.getByLabelText('Email'), 'dave@quillnest.test');
    await userEvent.type(screen.getByLabelText(/^Mot de passe/), 'longenough');
    await userEvent.type(screen.getByLabelText('Confirmer le mot de passe'), 'longenough');
    await userEvent.click(screen.getByRole('button', { name: 'Créer un compte' }));
    await waitFor(() => expect(currentPath.value).toBe('/friends'));
  });
});
