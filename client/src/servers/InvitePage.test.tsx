import { expect, test } from 'vitest';
import { screen } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { enterDesktopHost, mockService } from '../test/msw';
import { renderApp } from '../test/renderApp';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

test('an invitation whose preview fails says so in a toast and on the page', async () => {
  enterDesktopHost();
  service.use(http.get(`${API}/invites/perdu`, () => HttpResponse.json({ error: 'Invitation introuvable' }, { status: 404 })));
  renderApp('/invite/perdu');
  expect(await screen.findByText('Invitation invalide ou expirée')).toBeInTheDocument();
  expect(screen.getByRole('heading', { name: 'Invitation invalide' })).toBeInTheDocument();
  expect(screen.getByRole('button', { name: "Retour à l'accueil" })).toBeInTheDocument();
});
