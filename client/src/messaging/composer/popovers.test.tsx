import { describe, expect, test, vi } from 'vitest';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { Toaster } from 'react-hot-toast';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { mockService } from '../../test/msw';
import { PollCreator } from './PollCreator';
import { ScheduledPopover } from './ScheduledPopover';

const server = mockService();

const tree = (client: QueryClient, ui: ReactNode) => (
  <QueryClientProvider client={client}>
    {ui}
    <Toaster />
  </QueryClientProvider>
);
const newClient = () => new QueryClient({ defaultOptions: { queries: { retry: false } } });
const wrap = (ui: ReactNode) => render(tree(newClient(), ui));

describe('poll creation', () => {
  test('checks the question and the options before sending, then sends trimmed options and resets', async () => {
    let body: unknown;
    server.use(
      http.post('/api/servers/1/channels/7/polls', async ({ request }) => {
        body = await request.json();
        return HttpResponse.json({ id: '1' }, { status: 201 });
      }),
    );
    const user = userEvent.setup();
    wrap(<PollCreator serverId="1" channelId="7" />);
    const create = screen.getByRole('button', { name: 'Créer le sondage' });
    await user.click(create);
    expect(await screen.findByText('Question requise')).toBeInTheDocument();
    await user.type(screen.getByRole('textbox', { name: 'Question du sondage' }), 'Thé ou café ?');
    await user.type(screen.getByRole('textbox', { name: 'Option 1' }), ' Thé ');
    await user.click(create);
    expect(await screen.findByText('Au moins 2 options requises')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: '+ Ajouter une option' }));
    await user.type(screen.getByRole('textbox', { name: 'Option 3' }), 'Café');
    await user.click(screen.getByRole('checkbox', { name: 'Choix multiple autorisé' }));
    await user.click(create);
    expect(await screen.findByText('Sondage créé')).toBeInTheDocument();
    expect(body).toEqual({ question: 'Thé ou café ?', options: ['Thé', 'Café'], multiple_choice: true });
    expect(screen.getByRole('textbox', { name: 'Question du sondage' })).toHaveValue('');
    expect(screen.queryByRole('textbox', { name: 'Option 3' })).not.toBeInTheDocument();
  });

  test('ten options at most; a removal button only above two', async () => {
    const user = userEvent.setup();
    wrap(<PollCreator serverId="1" channelId="7" />);
    expect(screen.queryByRole('button', { name: "Retirer l'option 1" })).not.toBeInTheDocument();
    for (let i = 0; i < 8; i++) await user.click(screen.getByRole('button', { name: '+ Ajouter une option' }));
    expect(screen.getByRole('textbox', { name: 'Option 10' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '+ Ajouter une option' })).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: "Retirer l'option 10" }));
    expect(screen.getByRole('button', { name: '+ Ajouter une option' })).toBeInTheDocument();
  });
});

describe('scheduled messages', () => {
  test('needs a text and a date; success empties the composer; a pending message can be cancelled', async () => {
    let pending = [{ id: '5', content: 'plus tard', send_at: '2030-03-04T09:05:00' }];
    let scheduled: unknown;
    server.use(
      http.get('/api/user/settings', () => HttpResponse.json({})),
      http.get('/api/servers/1/channels/7/scheduled', () => HttpResponse.json(pending)),
      http.post('/api/servers/1/channels/7/scheduled', async ({ request }) => {
        scheduled = await request.json();
        return HttpResponse.json({}, { status: 201 });
      }),
      http.delete('/api/scheduled/5', () => {
        pending = [];
        return new HttpResponse(null, { status: 204 });
      }),
    );
    const onScheduled = vi.fn();
    const user = userEvent.setup();
    const client = newClient();
    const { rerender } = render(tree(client, <ScheduledPopover serverId="1" channelId="7" text="  " onScheduled={onScheduled} />));
    expect(screen.getByText("Écris un message dans l'input avant de programmer.")).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Programmer' }));
    expect(await screen.findByText('Message vide')).toBeInTheDocument();
    expect(await screen.findByText('04/03 09:05')).toBeInTheDocument();

    rerender(tree(client, <ScheduledPopover serverId="1" channelId="7" text=" à demain " onScheduled={onScheduled} />));
    await user.click(screen.getByRole('button', { name: 'Programmer' }));
    expect(await screen.findByText('Choisir une date')).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText("Date d'envoi"), { target: { value: '2030-01-02T10:30' } });
    await user.click(screen.getByRole('button', { name: 'Programmer' }));
    expect(await screen.findByText('Message programmé')).toBeInTheDocument();
    expect(onScheduled).toHaveBeenCalled();
    expect(scheduled).toEqual({ content: 'à demain', send_at: new Date('2030-01-02T10:30').toISOString() });

    await user.click(await screen.findByRole('button', { name: 'Annuler le message programmé' }));
    expect(await screen.findByText('Message annulé')).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByText('plus tard')).not.toBeInTheDocument());
  });
});
