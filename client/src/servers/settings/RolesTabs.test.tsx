import { beforeEach, describe, expect, test } from 'vitest';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { http, HttpResponse } from 'msw';
import { Toaster } from 'react-hot-toast';
import { enterDesktopHost, mockService } from '../../test/msw';
import { MembersTab, RolesTab } from './RolesTabs';
import ChannelSettingsDialog from './ChannelSettingsDialog';
import InviteDialog from './InviteDialog';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

const roles = [
  { id: '5', name: '@everyone', color: null, permissions: 0, position: 0, hoisted: false, mentionable: false, is_everyone: true },
  { id: '3', name: 'Modérateur', color: null, permissions: 2 ** 22, position: 1, hoisted: false, mentionable: false, is_everyone: false },
];

function wrap(ui: React.ReactNode) {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={qc}>
      <Toaster />
      {ui}
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  enterDesktopHost();
  service.use(http.get(`${API}/servers/1/roles`, () => HttpResponse.json(roles)));
});

describe('role editor', () => {
  test('roles highest first; @everyone keeps its name and has no delete button', async () => {
    wrap(<RolesTab serverId="1" />);
    const list = screen.getByRole('listbox', { name: 'Rôles' });
    expect((await within(list).findAllByRole('option')).map((o) => o.textContent)).toEqual(['Modérateur', '@everyone']);
    await userEvent.click(within(list).getByText('@everyone'));
    expect(screen.getByDisplayValue('@everyone')).toHaveProperty('readOnly', true);
    expect(screen.queryByRole('button', { name: 'Supprimer le rôle' })).not.toBeInTheDocument();
  });

  test('administrator locks the other groups in view only: the saved set keeps exactly its bits; #fff saves 4095', async () => {
    const saved: unknown[] = [];
    service.use(
      http.patch(`${API}/servers/1/roles/3`, async ({ request }) => {
        saved.push(await request.json());
        return HttpResponse.json({});
      }),
    );
    wrap(<RolesTab serverId="1" />);
    await userEvent.click(await screen.findByText('Modérateur'));
    expect(screen.getByRole('textbox', { name: 'Code couleur' })).toHaveProperty('value', '#000000');
    fireEvent.change(screen.getByRole('textbox', { name: 'Code couleur' }), { target: { value: '#fff' } });
    await userEvent.click(screen.getByRole('tab', { name: 'Permissions' }));
    await userEvent.click(screen.getByRole('switch', { name: /^Administrateur/ }));
    expect(screen.getByText(/ADMIN/)).toBeInTheDocument();
    expect(screen.getByText('Permission Administrateur active')).toBeInTheDocument();
    const pins = screen.getByRole('switch', { name: /^Gérer les messages épinglés/ });
    expect(pins).toHaveProperty('checked', true);
    expect(pins).toHaveProperty('disabled', true);
    expect(screen.getAllByRole('button', { name: 'Tout' })).toHaveLength(1);
    expect(screen.getByText('2/53 permissions')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Sauvegarder' }));
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]).toEqual({ name: 'Modérateur', color: 4095, permissions: 2 ** 22 + 1, hoisted: false, mentionable: false });
    // revoking it unlocks the groups unchanged
    await userEvent.click(screen.getByRole('switch', { name: /^Administrateur/ }));
    expect(screen.getByRole('switch', { name: /^Gérer les messages épinglés/ })).toHaveProperty('checked', false);
    expect(screen.getByRole('switch', { name: /^Gérer les messages\s*Supprimer/ })).toHaveProperty('checked', true);
  });

  test('a group folds by keyboard; "Tout" grants only its group', async () => {
    wrap(<RolesTab serverId="1" />);
    await userEvent.click(await screen.findByText('@everyone'));
    await userEvent.click(screen.getByRole('tab', { name: 'Permissions' }));
    const head = screen.getByRole('button', { name: /Forums & Annonces/ });
    head.focus();
    await userEvent.keyboard(' ');
    expect(head).toHaveAttribute('aria-expanded', 'false');
    const forumTout = screen.getAllByRole('button', { name: 'Tout' })[5]!;
    await userEvent.click(forumTout);
    expect(screen.getByText('4/53 permissions')).toBeInTheDocument();
  });
});

describe('channel settings', () => {
  const channel = { id: '7', name: 'général', type: 'text' as const, category_id: null, position: 0, topic: 'Bavardages' };

  test('an emptied name is left out, an emptied topic sent as null', async () => {
    const bodies: unknown[] = [];
    service.use(
      http.patch(`${API}/servers/1/channels/7`, async ({ request }) => {
        bodies.push(await request.json());
        return HttpResponse.json({});
      }),
    );
    wrap(<ChannelSettingsDialog channel={channel} serverId="1" onClose={() => {}} />);
    fireEvent.change(screen.getByDisplayValue('général'), { target: { value: '  ' } });
    fireEvent.change(screen.getByDisplayValue('Bavardages'), { target: { value: '' } });
    await userEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
    await waitFor(() => expect(bodies).toEqual([{ is_nsfw: false, topic: null, slowmode_delay: 0 }]));
  });

  test('a failed override load offers "Réessayer" and no "Ajouter" that would overwrite it', async () => {
    let fail = true;
    service.use(
      http.get(`${API}/channels/7/permissions`, () =>
        fail ? HttpResponse.json({ error: 'Service indisponible' }, { status: 503 }) : HttpResponse.json([{ target_id: '3', target_type: 'role', allow: 0, deny: 0 }]),
      ),
    );
    wrap(<ChannelSettingsDialog channel={channel} serverId="1" onClose={() => {}} />);
    await userEvent.click(screen.getByRole('tab', { name: 'Permissions' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Service indisponible');
    expect(screen.queryByText('Ajouter')).not.toBeInTheDocument();
    fail = false;
    await userEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
    expect(await screen.findByRole('option', { name: 'Modérateur' })).toBeInTheDocument();
  });

  test('allow SPEAK and deny SEND_MESSAGES save 549755813888 / 1048576; SPEAK back to inherit leaves the denial', async () => {
    const saved: unknown[] = [];
    service.use(
      http.get(`${API}/channels/7/permissions`, () => HttpResponse.json([{ target_id: '3', target_type: 'role', allow: 0, deny: 0 }])),
      http.put(`${API}/channels/7/permissions/3`, async ({ request }) => {
        saved.push(await request.json());
        return HttpResponse.json({});
      }),
    );
    wrap(<ChannelSettingsDialog channel={channel} serverId="1" onClose={() => {}} />);
    await userEvent.click(screen.getByRole('tab', { name: 'Permissions' }));
    await userEvent.click(await screen.findByRole('option', { name: 'Modérateur' }));
    const set = (perm: string, state: string) => userEvent.click(within(screen.getByRole('radiogroup', { name: perm })).getByRole('radio', { name: state }));
    await set('Parler', 'Autorisé');
    await set('Envoyer des messages', 'Refusé');
    await userEvent.click(screen.getByRole('button', { name: 'Sauvegarder' }));
    await set('Parler', 'Hérité');
    await userEvent.click(screen.getByRole('button', { name: 'Sauvegarder' }));
    await waitFor(() => expect(saved).toHaveLength(2));
    expect(saved).toEqual([
      { target_type: 'role', allow: 549755813888, deny: 1048576 },
      { target_type: 'role', allow: 0, deny: 1048576 },
    ]);
  });

  test('a forum tag whose addition fails comes back out of the list with "Erreur"', async () => {
    service.use(
      http.get(`${API}/channels/9/tags`, () => HttpResponse.json(['aide'])),
      http.post(`${API}/channels/9/tags`, () => HttpResponse.json({ error: 'non' }, { status: 500 })),
    );
    wrap(<ChannelSettingsDialog channel={{ id: '9', name: 'entraide', type: 'forum', category_id: null, position: 2 }} serverId="1" onClose={() => {}} />);
    expect(await screen.findByText('aide')).toBeInTheDocument();
    await userEvent.type(screen.getByRole('textbox', { name: 'Nouveau tag' }), 'bug{Enter}');
    expect(await screen.findByText('Erreur')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Retirer bug' })).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Retirer aide' })).toBeInTheDocument();
  });
});

describe('invite dialog', () => {
  test('"Jamais" and "Illimité" send nulls; the link is on the service origin; the list shows "Jamais" and "∞"', async () => {
    const bodies: unknown[] = [];
    service.use(
      http.post(`${API}/servers/1/invites`, async ({ request }) => {
        bodies.push(await request.json());
        return HttpResponse.json({ code: 'abc123' }, { status: 201 });
      }),
      http.get(`${API}/servers/1/invites`, () => HttpResponse.json([{ id: '1', code: 'abc123', uses: 0, max_uses: null, expires_at: null }])),
    );
    wrap(<InviteDialog serverId="1" serverName="Quillnest Café" onClose={() => {}} />);
    await userEvent.selectOptions(screen.getByLabelText('Expiration'), 'Jamais');
    await userEvent.click(screen.getByRole('button', { name: 'Générer le lien' }));
    expect(await screen.findByDisplayValue(`${__SERVICE_ORIGIN__}/invite/abc123`)).toBeInTheDocument();
    expect(bodies).toEqual([{ max_uses: null, expires_hours: null }]);
    expect(screen.getByText('Pas d’expiration · Utilisations illimitées')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Voir les invitations existantes' }));
    const row = await screen.findByText('0/∞ util.');
    expect(row.parentElement).toHaveTextContent('Exp: Jamais');
  });
});

describe('member manager', () => {
  const members = [
    { user_id: '1', username: 'alice', nickname: null, avatar: null, status: 'online', is_owner: true, roles: [], tags: [] },
    { user_id: '2', username: 'bob', nickname: null, avatar: null, status: 'dnd', is_owner: false, roles: [{ id: '3', name: 'Modérateur', color: null }], tags: [] },
    { user_id: '3', username: 'carol', nickname: null, avatar: null, status: 'offline', is_owner: false, roles: [], tags: [{ id: '8', name: 'ALPHA', color: 7506394 }] },
  ];
  beforeEach(() => {
    service.use(
      http.get(`${API}/servers/1/members/detailed`, () => HttpResponse.json(members)),
      http.get(`${API}/servers/1/tags`, () => HttpResponse.json([{ id: '8', name: 'ALPHA', color: 7506394, created_at: '2026-12-01T00:00:00Z' }])),
    );
  });

  test('search, presence, no expel for the owner, one open row, role toggles give and take', async () => {
    const calls: string[] = [];
    service.use(
      http.put(`${API}/servers/1/members/:uid/roles/:rid`, ({ params }) => (calls.push(`+${params.uid}/${params.rid}`), new HttpResponse(null, { status: 204 }))),
      http.delete(`${API}/servers/1/members/:uid/roles/:rid`, ({ params }) => (calls.push(`-${params.uid}/${params.rid}`), new HttpResponse(null, { status: 204 }))),
    );
    wrap(<MembersTab serverId="1" />);
    expect(await screen.findByText('3 membre(s)')).toBeInTheDocument();
    expect(screen.getByLabelText('Ne pas déranger')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Expulser alice' })).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Expulser bob' })).toBeInTheDocument();
    expect(screen.getByText('[ALPHA]')).toBeInTheDocument();
    const search = screen.getByPlaceholderText('Rechercher un membre...');
    fireEvent.change(search, { target: { value: 'BO' } });
    expect(screen.getByText('1 membre(s)')).toBeInTheDocument();
    fireEvent.change(search, { target: { value: '' } });

    const row = (name: string) => screen.getByText(name, { selector: 'strong' }).closest<HTMLElement>('[aria-expanded]')!;
    await userEvent.click(row('bob'));
    const toggle = await screen.findByRole('button', { name: 'Modérateur', pressed: true });
    await userEvent.click(row('carol'));
    expect(toggle).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Modérateur', pressed: false }));
    await waitFor(() => expect(calls).toEqual(['+3/3']));
  });
});
