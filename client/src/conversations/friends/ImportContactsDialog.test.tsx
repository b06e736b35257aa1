import { expect, test } from 'vitest';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { Toaster } from 'react-hot-toast';
import { http, HttpResponse } from 'msw';
import { enterDesktopHost, mockService } from '../../test/msw';
import { ImportContactsDialog } from './ImportContactsDialog';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

function open() {
  enterDesktopHost();
  const queryClient = new QueryClient({ defaultOptions: { mutations: { retry: false } } });
  render(
    <QueryClientProvider client={queryClient}>
      <ImportContactsDialog onClose={() => {}} />
      <Toaster />
    </QueryClientProvider>,
  );
}

const csv = (text: string, name = 'contacts.csv', type = 'text/csv') => new File([text], name, { type });
const pick = (file: File) => userEvent.setup({ applyAccept: false }).upload(screen.getByTestId('contacts-file'), file);

test('a picked file is summed up, its usernames and e-mails sent, and the result shown', async () => {
  const user = userEvent.setup();
  let body: unknown;
  service.use(
    http.post(`${API}/friends/invite-bulk`, async ({ request }) => {
      body = await request.json();
      return HttpResponse.json({ sent: 2, already_friends: 1, not_found: ['a', 'b', 'c', 'd', 'e', 'f', 'g'] });
    }),
  );
  open();
  expect(screen.getByText('Maximum 50 contacts par import.')).toBeInTheDocument();
  await pick(csv('Pseudo;Email\r\nbob;bob@x.fr\r\n;zoe@x.fr\r\ncarol;\r\n'));
  expect(await screen.findByText('3 contact(s) détecté(s) · 2 usernames · 1 emails (non envoyés)')).toBeInTheDocument();
  expect(screen.queryByText('Format attendu :')).toBeNull();
  await user.click(screen.getByRole('button', { name: 'Envoyer 2 invitation(s)' }));
  expect(await screen.findByText('7 non trouvé(s) : a, b, c, d, e + 2 autres')).toBeInTheDocument();
  expect(screen.getByText('1 déjà ami(s)')).toBeInTheDocument();
  expect(screen.getAllByText('2 invitation(s) envoyée(s)')).toHaveLength(2); // toast and panel
  expect(body).toEqual({ emails: ['bob@x.fr', 'zoe@x.fr'], usernames: ['bob', 'carol'] });
  expect(screen.getByRole('button', { name: 'Fermer' })).toBeInTheDocument();
});

test('a dropped list of e-mails only cannot be sent', async () => {
  open();
  fireEvent.drop(screen.getByRole('button', { name: /^Glisser un fichier CSV ici/ }), { dataTransfer: { files: [csv('a@x.fr\nb@x.fr', 'list.txt', 'text/plain')] } });
  expect(await screen.findByText('2 contact(s) détecté(s) · 2 emails (non envoyés)')).toBeInTheDocument();
  expect(screen.getByRole('button', { name: 'Envoyer 0 invitation(s)' })).toBeDisabled();
  expect(screen.getByRole('button', { name: 'Annuler' })).toBeInTheDocument();
});

test('a file with no contact, or of another type, is refused and the dialog stays as it was', async () => {
  open();
  await pick(csv('email\n\n;\n'));
  expect(await screen.findByText('Aucun contact trouvé dans le fichier')).toBeInTheDocument();
  await pick(new File(['x'], 'photo.png', { type: 'image/png' }));
  expect(await screen.findByText('Choisis un fichier .csv ou .txt')).toBeInTheDocument();
  expect(screen.getByText('Format attendu :')).toBeInTheDocument();
});

test('a refused sending shows the service error and keeps the list', async () => {
  const user = userEvent.setup();
  service.use(http.post(`${API}/friends/invite-bulk`, () => HttpResponse.json({ error: 'Trop de demandes' }, { status: 429 })));
  open();
  await pick(csv('bob\ncarol'));
  await user.click(await screen.findByRole('button', { name: 'Envoyer 2 invitation(s)' }));
  expect(await screen.findByText('Trop de demandes')).toBeInTheDocument();
  await waitFor(() => expect(screen.getByRole('button', { name: 'Envoyer 2 invitation(s)' })).toBeEnabled());
  expect(screen.getByText('2 contact(s) détecté(s) · 2 usernames')).toBeInTheDocument();
});
