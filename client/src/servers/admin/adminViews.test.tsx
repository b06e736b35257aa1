import { beforeEach, describe, expect, test } from 'vitest';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { http, HttpResponse } from 'msw';
import toast, { Toaster } from 'react-hot-toast';
import type { ReactNode } from 'react';
import { enterDesktopHost, mockService } from '../../test/msw';
import { ConfirmDialogHost } from '../../shared/ConfirmDialogHost';
import { AuditLogDialogTab } from './AuditLogDialogTab';
import { AuditLogPanel } from './AuditLogPanel';
import { PurgePanel } from './PurgePanel';
import { ReportsPanel } from './ReportsPanel';
import { StatsDialogTab } from './StatsDialogTab';
import { StatsPanel } from './StatsPanel';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

function show(ui: ReactNode) {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={qc}>
      <Toaster />
      <ConfirmDialogHost />
      {ui}
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  enterDesktopHost();
  toast.remove();
});

const minutesAgo = (m: number) => new Date(Date.now() - m * 60_000).toISOString();

describe('audit log', () => {
  // newest first, as the service sends it
  const log = [
    { id: 9, action: 'member_kick', username: 'Alice', target_name: 'carol', created_at: minutesAgo(2), details: { raison: 'spam', durée: 0, canal: 'général', extra: 'non' } },
    { id: 8, action: 'MESSAGE_PIN', username: 'bob', created_at: minutesAgo(90) },
    { id: 7, action: 'MEMBER_KICK', created_at: minutesAgo(3000) },
    ...Array.from({ length: 60 }, (_, i) => ({ id: 100 + i, action: 'MEMBER_JOIN', username: `membre${i}`, created_at: minutesAgo(5000) })),
  ];

  test('settings dialog: received order, exact action filter, label, target, three details and age', async () => {
    service.use(http.get(`${API}/servers/1/audit`, () => HttpResponse.json(log.slice(0, 3))));
    show(<AuditLogDialogTab serverId="1" />);
    const list = await screen.findByRole('list', { name: 'Entrées du journal' });
    const rows = within(list).getAllByRole('listitem');
    expect(rows.map((r) => r.textContent)).toEqual([
      'Alice member_kick → carolraison: spam · durée: 0 · canal: généralil y a 2 min',
      'bob Message épingléil y a 1 h',
      'Utilisateur inconnu Membre expulséil y a 2 j',
    ]);
    await userEvent.selectOptions(screen.getByLabelText("Filtrer par type d'action"), 'Membre expulsé');
    expect(within(list).getAllByRole('listitem')).toHaveLength(1);
    await userEvent.selectOptions(screen.getByLabelText("Filtrer par type d'action"), 'Membre banni');
    expect(screen.getByText('Aucune entrée dans le journal.')).toBeInTheDocument();
  });

  const rows = () => within(screen.getByRole('list', { name: 'Entrées du journal' })).getAllByRole('listitem');
  const choose = (label: string) =>
    fireEvent.change(screen.getByLabelText("Filtrer par type d'action"), { target: { value: (screen.getByRole('option', { name: label }) as HTMLOptionElement).value } });
  const typeUser = (text: string) => fireEvent.change(screen.getByPlaceholderText('Filtrer par utilisateur...'), { target: { value: text } });

  test('admin panel: oldest first, sentences or the action text, pages of 50 with "Charger plus"', async () => {
    service.use(http.get(`${API}/servers/1/audit`, () => HttpResponse.json(log)));
    show(<AuditLogPanel serverId="1" />);
    expect(await screen.findByText('63 entrées trouvées')).toBeInTheDocument();
    expect(rows()).toHaveLength(50);
    expect(rows()[0]).toHaveTextContent('membre59 a rejoint le serveur');
    fireEvent.click(screen.getByRole('button', { name: 'Charger plus (13 restants)' }));
    expect(rows()).toHaveLength(63);
    expect(rows().at(-1)).toHaveTextContent('Alice a expulsé un membre → carol');
    expect(rows().at(-2)).toHaveTextContent('bob MESSAGE_PIN');
    expect(screen.queryByRole('button', { name: /Charger plus/ })).not.toBeInTheDocument();
  });

  test('admin panel: "Expulsions" in either case, the user filter, and back to page one on a change', async () => {
    service.use(http.get(`${API}/servers/1/audit`, () => HttpResponse.json(log)));
    show(<AuditLogPanel serverId="1" />);
    await screen.findByText('63 entrées trouvées');
    fireEvent.click(screen.getByRole('button', { name: /Charger plus/ }));
    choose('Expulsions');
    expect(screen.getByText('2 entrées trouvées')).toBeInTheDocument();
    expect(rows().map((r) => r.querySelector('strong')!.textContent)).toEqual(['Utilisateur inconnu', 'Alice']);
    typeUser('ALI');
    expect(screen.getByText('1 entrée trouvée')).toBeInTheDocument();
    choose('Toutes les actions');
    typeUser('');
    expect(rows()).toHaveLength(50);
  });

  test('admin panel: a refused load says so, with the permission to check', async () => {
    service.use(http.get(`${API}/servers/1/audit`, () => HttpResponse.json({ error: 'Permission refusée' }, { status: 403 })));
    show(<AuditLogPanel serverId="1" />);
    const alert = await screen.findByRole('alert');
    expect(alert).toHaveTextContent("Impossible de charger le journal d'audit.");
    expect(alert).toHaveTextContent('Vérifiez que vous avez la permission Gérer le serveur.');
  });
});

describe('statistics', () => {
  const stats = {
    member_count: 1234,
    online_count: 617,
    message_count_today: 12,
    message_count_week: 45678,
    channel_count: 9,
    new_members_today: 0,
    new_members_week: 3,
    top_channels: [40, 20, 10, 5, 2, 1].map((messages, i) => ({ id: i + 1, name: `salon${i + 1}`, messages })),
    active_hours: [0, 0, 0, 5, ...Array(20).fill(0)],
  };

  test('dialog: four figures in French grouping, "—" when missing, the activity rate', async () => {
    service.use(http.get(`${API}/servers/1/stats`, () => HttpResponse.json({ ...stats, channel_count: undefined })));
    show(<StatsDialogTab serverId="1" />);
    await screen.findByText('50% en ligne');
    const figureOf = (label: string) => screen.getByText(label).nextSibling!.textContent;
    expect(['Membres total', 'En ligne (5 min)', 'Messages (7j)', 'Canaux'].map(figureOf)).toEqual(['1\u202f234', '617', '45\u202f678', '—']);
    expect(screen.getByText('50% en ligne')).toBeInTheDocument();
    expect(screen.getByRole('progressbar', { name: "Taux d'activité" })).toHaveAttribute('aria-valuenow', '50');
  });

  test('dialog: an empty server is at 0 %', async () => {
    service.use(http.get(`${API}/servers/1/stats`, () => HttpResponse.json({ member_count: 0, online_count: 0 })));
    show(<StatsDialogTab serverId="1" />);
    expect(await screen.findByText('0% en ligne')).toBeInTheDocument();
  });

  test('admin panel: tiles, five busiest channels and 24 hours written out', async () => {
    service.use(http.get(`${API}/servers/1/stats`, () => HttpResponse.json(stats)));
    show(<StatsPanel serverId="1" />);
    expect(await screen.findByText('50% du serveur')).toBeInTheDocument();
    const top = screen.getAllByRole('list').find((l) => l.classList.contains('qn-stats-top'))!;
    expect(within(top).getAllByRole('listitem').map((li) => li.textContent)).toEqual(['1#salon140 msg', '2#salon220 msg', '3#salon310 msg', '4#salon45 msg', '5#salon52 msg']);
    const hours = within(screen.getByRole('list', { name: 'Messages par heure' })).getAllByRole('listitem');
    expect(hours).toHaveLength(24);
    expect(hours[3]).toHaveTextContent('3h: 5');
    expect(hours[3]).toHaveAttribute('title', '3h: 5');
    expect((hours[3]!.firstChild as HTMLElement).style.height).toBe('100%');
    expect((hours[4]!.firstChild as HTMLElement).style.height).toBe('4%');
  });

  test('a failed load says so', async () => {
    service.use(http.get(`${API}/servers/1/stats`, () => HttpResponse.json({ error: 'Non' }, { status: 403 })));
    show(<StatsPanel serverId="1" />);
    expect(await screen.findByRole('alert')).toHaveTextContent('Impossible de charger les statistiques.');
  });
});

describe('reports', () => {
  const reports = [
    { id: 1, status: 'pending', reason: 'harassment', reporter_username: 'bob', created_at: '2026-05-01T10:00:00Z', message_content: 'texte <b>vilain</b>', comment: 'encore lui' },
    { id: 2, status: 'resolved', reason: 'phishing', reporter_username: 'carol', created_at: '2026-05-02T10:00:00Z', message_content: null },
  ];

  test('badge, reason, reporter, quoted text or its absence; only a pending report can be settled', async () => {
    const patches: unknown[] = [];
    let fail = true;
    service.use(
      http.get(`${API}/servers/1/reports`, () => HttpResponse.json(reports)),
      http.patch(`${API}/servers/1/reports/:id`, async ({ request, params }) => {
        patches.push([params.id, await request.json()]);
        return fail ? HttpResponse.json({ error: 'x' }, { status: 500 }) : HttpResponse.json({ ok: true });
      }),
    );
    show(<ReportsPanel serverId="1" />);
    const pending = await screen.findByRole('listitem', { name: 'Signalement de bob' });
    expect(pending).toHaveTextContent('En attente');
    expect(pending).toHaveTextContent('Harcèlement');
    expect(pending).toHaveTextContent('par bob');
    expect(within(pending).getByText('"texte <b>vilain</b>"')).toBeInTheDocument();
    expect(pending).toHaveTextContent('encore lui');
    const settled = screen.getByRole('listitem', { name: 'Signalement de carol' });
    expect(settled).toHaveTextContent('Résolu');
    expect(settled).toHaveTextContent('phishing');
    expect(settled).toHaveTextContent('Message supprimé depuis');
    expect(within(settled).queryByRole('button')).not.toBeInTheDocument();

    await userEvent.click(within(pending).getByRole('button', { name: 'Rejeter' }));
    expect(await screen.findByText('Erreur lors de la mise à jour')).toBeInTheDocument();
    fail = false;
    await userEvent.click(within(pending).getByRole('button', { name: 'Marquer comme résolu' }));
    await waitFor(() => expect(patches).toEqual([['1', { status: 'dismissed' }], ['1', { status: 'resolved' }]]));
  });

  test('none yet', async () => {
    service.use(http.get(`${API}/servers/1/reports`, () => HttpResponse.json([])));
    show(<ReportsPanel serverId="1" />);
    expect(await screen.findByText('Aucun signalement.')).toBeInTheDocument();
  });
});

describe('purge', () => {
  function setup(answer: () => Response) {
    const bodies: unknown[] = [];
    service.use(
      http.get(`${API}/servers/1/channels`, () =>
        HttpResponse.json([
          { id: 7, name: 'général', type: 'text' },
          { id: 8, name: 'Salon vocal', type: 'voice' },
          { id: 9, name: 'annonces', type: 'announcement' },
        ]),
      ),
      http.post(`${API}/channels/:id/purge`, async ({ request, params }) => {
        bodies.push([params.id, await request.json()]);
        return answer();
      }),
    );
    show(<PurgePanel serverId="1" />);
    return bodies;
  }
  const purgeButton = () => screen.getByRole('button', { name: 'Purger les messages' });

  test('text channels only; after the danger confirm, the count and the date as UTC are sent', async () => {
    const bodies = setup(() => HttpResponse.json({ deleted: 42 }));
    await screen.findByRole('option', { name: '#général' });
    expect(screen.queryByRole('option', { name: '#Salon vocal' })).not.toBeInTheDocument();
    expect(purgeButton()).toBeDisabled();
    await userEvent.selectOptions(screen.getByLabelText('Canal'), '#général');
    const count = screen.getByLabelText('Nombre de messages');
    expect(count).toHaveValue(100);
    await userEvent.clear(count);
    await userEvent.type(count, '1001');
    expect(purgeButton()).toBeDisabled();
    await userEvent.clear(count);
    await userEvent.type(count, '250');
    await userEvent.type(screen.getByLabelText('Avant (optionnel)'), '2026-03-01T10:30');

    await userEvent.click(purgeButton());
    const confirm = await screen.findByRole('alertdialog');
    expect(confirm).toHaveTextContent('Purge de messages');
    expect(confirm).toHaveTextContent("Purger jusqu'à 250 messages ? Action irréversible.");
    await userEvent.click(within(confirm).getByRole('button', { name: 'Annuler' }));
    expect(bodies).toEqual([]);

    await userEvent.click(purgeButton());
    await userEvent.click(within(await screen.findByRole('alertdialog')).getByRole('button', { name: 'Purger' }));
    expect(await screen.findByText('42 messages supprimés')).toBeInTheDocument();
    expect(bodies).toEqual([['7', { before: new Date(2026, 2, 1, 10, 30).toISOString(), limit: 250 }]]);
  });

  test('without a date only the count goes; a failure says so', async () => {
    const bodies = setup(() => HttpResponse.json({ error: 'Non' }, { status: 403 }));
    await screen.findByRole('option', { name: '#annonces' });
    await userEvent.selectOptions(screen.getByLabelText('Canal'), '#annonces');
    await userEvent.click(purgeButton());
    await userEvent.click(within(await screen.findByRole('alertdialog')).getByRole('button', { name: 'Purger' }));
    expect(await screen.findByText('Erreur lors de la purge')).toBeInTheDocument();
    expect(bodies).toEqual([['9', { limit: 100 }]]);
  });
});
