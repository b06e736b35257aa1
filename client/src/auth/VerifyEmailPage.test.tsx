import { beforeEach, describe, expect, test } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../core/session/authStore';
import { enterDesktopHost, mockService } from '../test/msw';
import { currentPath, renderApp } from '../test/renderApp';

const server = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;
const boxes = () => [1, 2, 3, 4].map((n) => screen.getByRole('textbox', { name: `Chiffre ${n} sur 4` }));

beforeEach(() => {
  useAuthStore.setState({ user: null, loading: true });
  localStorage.setItem('qn_onboarding_done', 'true');
  enterDesktopHost();
});

describe('e-mail verification', () => {
  test('typing moves on, keeps the last digit, Backspace in an empty box goes back', async () => {
    renderApp({ pathname: '/verify-email', state: { email: 'dave@quillnest.test' } });
    expect(await screen.findByText('dave@quillnest.test')).toBeInTheDocument();
    const [b1, b2, b3] = boxes();
    // The first box takes the focus in an effect, which may run after the text is drawn.
    await waitFor(() => expect(b1).toHaveFocus());
    await userEvent.keyboard('x7');
    expect(b1).toHaveValue('7');
    expect(b2).toHaveFocus();
    await userEvent.keyboard('3');
    expect(b3).toHaveFocus();
    await userEvent.keyboard('{Backspace}');
    expect(b2).toHaveFocus();
    expect(screen.getByRole('button', { name: 'Confirmer le compte' })).toBeDisabled();
  });

  test.each([
    ['code : 4821', ['4', '8', '2', '1'], true],
    ['48219', ['4', '8', '2', '1'], true],
    ['48', ['', '', '', ''], false],
  ])('pasting %j fills %j', async (text, expected, focusLast) => {
    renderApp({ pathname: '/verify-email', state: { email: 'dave@quillnest.test' } });
    await screen.findByText('dave@quillnest.test');
    await userEvent.click(boxes()[0]!);
    await userEvent.paste(text);
    expect(boxes().map((b) => (b as HTMLInputElement).value)).toEqual(expected);
    if (focusLast) expect(boxes()[3]).toHaveFocus();
  });

  test('a development code is shown with its warning; confirming stores the tokens and signs in', async () => {
    let body: unknown;
    server.use(
      http.post(`${API}/auth/verify-email`, async ({ request }) => {
        body = await request.json();
        return HttpResponse.json({ access_token: 'a', refresh_token: 'r' });
      }),
      http.get(`${API}/users/me`, () => HttpResponse.json({ id: '9', username: 'dave' })),
      http.get(`${API}/user/settings`, () => HttpResponse.json({})),
    );
    renderApp({ pathname: '/verify-email', state: { email: 'dave@quillnest.test', dev_code: '4821' } });
    expect(await screen.findByText('⚠ SMTP non configuré — mode self-hosted')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Confirmer le compte' }));
    expect(await screen.findByText('Compte créé !')).toBeInTheDocument();
    expect(body).toEqual({ email: 'dave@quillnest.test', code: '4821' });
    expect(localStorage.getItem('refresh_token')).toBe('r');
    await waitFor(() => expect(currentPath.value).toBe('/friends'));
  });

  test('a wrong code shows the service text and keeps the digits', async () => {
    server.use(http.post(`${API}/auth/verify-email`, () => HttpResponse.json({ error: 'Code invalide ou expiré' }, { status: 400 })));
    renderApp({ pathname: '/verify-email', state: { email: 'dave@quillnest.test', dev_code: '1111' } });
    await userEvent.click(await screen.findByRole('button', { name: 'Confirmer le compte' }));
    expect(await screen.findByText('Code invalide ou expiré')).toBeInTheDocument();
    expect(boxes()[0]).toHaveValue('1');
  });
});
