import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import type { ComponentType } from 'react';
import { MemoryRouter, Route, Routes } from 'react-router';
import toast, { Toaster } from 'react-hot-toast';
import { createQueryClient } from '../../core/shell/queryClient';
import { useAuthStore, type User } from '../../core/session/authStore';
import { mockService } from '../../test/msw';
import AccountSection from './AccountSection';
import ConnectedSection from './ConnectedSection';
import ProfileSection from './ProfileSection';
import SecuritySection from './SecuritySection';
import SessionsSection from './SessionsSection';
import StatsSection from './StatsSection';
import { DeleteAccountCard } from './DeleteAccountCard';
import { DataExportCard } from './DataExportCard';

const server = mockService();
const calls: { method: string; path: string; body: unknown }[] = [];
const ALICE: User = { id: '1', username: 'alice', discriminator: '0042', email: 'alice@quillnest.test', status: 'online' };

async function record(request: Request) {
  const text = await request.text();
  calls.push({ method: request.method, path: new URL(request.url).pathname, body: text ? JSON.parse(text) : undefined });
}

beforeEach(() => {
  calls.length = 0;
  useAuthStore.setState({ user: { ...ALICE }, loading: false });
});

afterEach(() => toast.remove());

function show(Section: ComponentType) {
  const user = userEvent.setup();
  render(
    <QueryClientProvider client={createQueryClient()}>
      <MemoryRouter initialEntries={['/settings']}>
        <Routes>
          <Route path="/settings" element={<Section />} />
          <Route path="/login" element={<p>page de connexion</p>} />
        </Routes>
      </MemoryRouter>
      <Toaster />
    </QueryClientProvider>,
  );
  return user;
}

describe('connected accounts', () => {
  beforeEach(() => {
    server.use(
      http.get('/api/user/connected-accounts', () =>
        HttpResponse.json([
          { platform: 'twitch', platform_username: 'streamer', platform_url: 'https://www.twitch.tv/streamer', verified: true },
          { platform: 'youtube', platform_username: 'old', platform_url: 'javascript:alert(1)', verified: false },
        ]),
      ),
      http.post('/api/user/connected-accounts', async ({ request }) => {
        await record(request);
        return HttpResponse.json({ ok: true });
      }),
    );
  });

  test.each([
    ['GitHub', '@octo', '', 'https://github.com/octo'],
    ['Steam', ' gaben ', '', null],
    ['Reddit', 'u/name', '', 'https://www.reddit.com/user/name'],
    ['Steam', 'gaben', 'https://steamcommunity.com/id/gaben', 'https://steamcommunity.com/id/gaben'],
  ])('%s as %j with URL %j sends %j', async (label, name, url, sent) => {
    const user = show(ConnectedSection);
    await user.click(await screen.findByRole('button', { name: `Connecter ${label}` }));
    const dialog = screen.getByRole('dialog');
    const connect = within(dialog).getByRole('button', { name: 'Connecter' });
    expect(connect).toBeDisabled();
    await user.type(within(dialog).getByLabelText("Nom d'utilisateur"), name);
    if (url) await user.type(within(dialog).getByLabelText('URL du profil (optionnel)'), url);
    await user.click(connect);
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(calls).toEqual([
      { method: 'POST', path: '/api/user/connected-accounts', body: { platform: label.toLowerCase(), platform_username: name.trim(), platform_url: sent } },
    ]);
    expect(await screen.findByText('Compte connecté')).toBeInTheDocument();
  });

  test('a javascript: address is refused before sending, and a stored one is never linked', async () => {
    const user = show(ConnectedSection);
    const twitch = await screen.findByRole('link', { name: 'Ouvrir le profil Twitch' });
    expect(twitch).toHaveAttribute('href', 'https://www.twitch.tv/streamer');
    expect(twitch).toHaveAttribute('rel', 'noopener noreferrer');
    const youtube = screen.getByRole('listitem', { name: 'YouTube' });
    expect(within(youtube).getByText('old', { exact: false })).toBeInTheDocument();
    expect(within(youtube).queryByRole('link')).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Connecter GitHub' }));
    const dialog = screen.getByRole('dialog');
    await user.type(within(dialog).getByLabelText("Nom d'utilisateur"), 'octo');
    await user.type(within(dialog).getByLabelText('URL du profil (optionnel)'), 'javascript:alert(1)');
    await user.click(within(dialog).getByRole('button', { name: 'Connecter' }));
    expect(within(dialog).getByRole('alert')).toHaveTextContent('http:// ou https://');
    // the typed values stay for correction
    expect(within(dialog).getByLabelText("Nom d'utilisateur")).toHaveValue('octo');
    expect(calls).toEqual([]);
  });
});

test('the user name saves only once changed, and the stored user follows the answer', async () => {
  server.use(
    http.patch('/api/users/me', async ({ request }) => {
      await record(request);
      return HttpResponse.json({ ...ALICE, username: 'alicia' });
    }),
  );
  const user = show(AccountSection);
  const save = screen.getByRole('button', { name: 'Sauvegarder' });
  expect(save).toBeDisabled();
  const field = screen.getByLabelText("Nom d'utilisateur");
  await user.type(field, 'x');
  expect(save).toBeEnabled();
  await user.type(field, '{Backspace}');
  expect(save).toBeDisabled();
  await user.clear(field);
  await user.type(field, 'alicia');
  await user.click(save);
  expect(await screen.findByText('Profil mis à jour')).toBeInTheDocument();
  expect(useAuthStore.getState().user?.username).toBe('alicia');
  expect(calls).toEqual([{ method: 'PATCH', path: '/api/users/me', body: { username: 'alicia' } }]);
  expect(screen.getByText('#0042')).toBeInTheDocument();
});

describe('profile', () => {
  test('an empty birthday is sent as null, a future one cannot be saved, and the bio counts down', async () => {
    server.use(
      http.patch('/api/users/me', async ({ request }) => {
        await record(request);
        return HttpResponse.json({ ...ALICE, bio: 'Bonjour' });
      }),
    );
    const user = show(ProfileSection);
    const bio = screen.getByLabelText('Bio');
    // counted and cut in code points, as the service counts them
    await user.click(bio);
    await user.paste('😀'.repeat(200));
    expect(screen.getByText('190/190 caractères')).toBeInTheDocument();
    await user.clear(bio);
    await user.type(bio, 'Bonjour');
    expect(screen.getByText('7/190 caractères')).toBeInTheDocument();
    const birthday = screen.getByLabelText('Date de naissance (optionnel)');
    const save = screen.getByRole('button', { name: 'Sauvegarder le profil' });
    await user.type(birthday, '2999-01-01');
    expect(save).toBeDisabled();
    await user.clear(birthday);
    await user.click(save);
    await screen.findByText('Profil mis à jour');
    expect(calls).toEqual([{ method: 'PATCH', path: '/api/users/me', body: { bio: 'Bonjour', pronouns: '', birthday: null } }]);
  });

  test('the banner goes at once, even when the service fails', async () => {
    server.use(
      http.patch('/api/users/me', async ({ request }) => {
        await record(request);
        return HttpResponse.json({ error: 'Indisponible' }, { status: 503 });
      }),
    );
    useAuthStore.setState({ user: { ...ALICE, banner: '/uploads/banner.png' } });
    const user = show(ProfileSection);
    await user.click(screen.getByRole('button', { name: 'Retirer la bannière' }));
    expect(useAuthStore.getState().user?.banner).toBeNull();
    expect(screen.getByText('Cliquer pour ajouter une bannière')).toBeInTheDocument();
    await waitFor(() => expect(calls).toEqual([{ method: 'PATCH', path: '/api/users/me', body: { banner: null } }]));
  });

  test('the pickers offer no SVG', () => {
    show(ProfileSection);
    for (const id of ['avatar-file', 'banner-file']) {
      expect(screen.getByTestId(id)).toHaveAttribute('accept', 'image/png,image/jpeg,image/gif,image/webp');
    }
  });
});

test('sessions: current first, counters, and "Tout révoquer" ends every other session', async () => {
  let sessions = [
    { id: 's1', device: 'Mozilla/5.0 (X11; Linux x86_64; rv:133.0) Gecko/20100101 Firefox/133.0', ip: '10.0.0.1', last_seen: new Date().toISOString(), created_at: '2026-01-02T10:00:00Z' },
    { id: 's2', device: 'Mozilla/5.0 (Linux; Android 14) Chrome/131.0 Mobile Safari/537.36', ip: '10.0.0.2', last_seen: null, created_at: '2026-03-04T10:00:00Z' },
    { id: 's3', device: null, ip: '10.0.0.1', last_seen: null, created_at: null },
  ];
  server.use(
    http.get('/api/users/me/sessions', () => HttpResponse.json(sessions)),
    http.delete('/api/users/me/sessions/:id', async ({ request, params }) => {
      await record(request);
      sessions = sessions.filter((s) => s.id !== params.id);
      return new HttpResponse(null, { status: 204 });
    }),
  );
  const user = show(SessionsSection);
  const current = await screen.findByRole('region', { name: 'Session actuelle' });
  expect(within(current).getByText('Actuelle')).toBeInTheDocument();
  expect(within(current).getByText(/Depuis le 02\/01\/2026/)).toBeInTheDocument();
  expect(screen.getByText('Sessions actives')).toHaveTextContent('3 Sessions actives');
  expect(screen.getByText('IP distinctes')).toHaveTextContent('2 IP distinctes');
  expect(screen.getByText('Autres')).toHaveTextContent('2 Autres');
  const others = screen.getByRole('region', { name: 'Autres sessions (2)' });
  expect(within(others).getByText('Appareil inconnu')).toBeInTheDocument();
  expect(within(others).getByText(/Créé le 04\/03\/2026/)).toBeInTheDocument();
  expect(within(others).getAllByRole('img', { name: 'Téléphone' })).toHaveLength(1);

  await user.click(within(others).getByRole('button', { name: 'Tout révoquer' }));
  await waitFor(() => expect(screen.queryByRole('region', { name: /Autres sessions/ })).not.toBeInTheDocument());
  expect(calls.map((c) => `${c.method} ${c.path}`).sort()).toEqual(['DELETE /api/users/me/sessions/s2', 'DELETE /api/users/me/sessions/s3']);
  expect(screen.getByText('Session active')).toHaveTextContent('1 Session active');
  expect(screen.getByText('Autre')).toHaveTextContent('0 Autre');
});

test('statistics in French number format, 0 when missing', async () => {
  server.use(http.get('/api/users/me/stats', () => HttpResponse.json({ messages_sent: 1234567, friends_count: 3 })));
  show(StatsSection);
  const tile = (label: string) => screen.getByText(label).closest('.qn-acc-tile');
  await waitFor(() => expect(tile('Messages envoyés')).toHaveTextContent(/1\s234\s567/));
  expect(tile('Amis')).toHaveTextContent('3');
  expect(tile('Réactions reçues')).toHaveTextContent('0');
});

describe('account deletion', () => {
  test('a refusal keeps the form and the session; success signs out before the sign-in page', async () => {
    let refuse = true;
    server.use(
      http.delete('/api/users/me', async ({ request }) => {
        await record(request);
        return refuse ? HttpResponse.json({ error: 'Mot de passe incorrect' }, { status: 400 }) : new HttpResponse(null, { status: 204 });
      }),
      http.post('/api/auth/logout', () => HttpResponse.json({})),
    );
    const user = show(DeleteAccountCard);
    await user.click(screen.getByRole('button', { name: 'Supprimer mon compte' }));
    const forever = screen.getByRole('button', { name: 'Supprimer définitivement' });
    await user.type(screen.getByLabelText('Tapez alice pour confirmer'), 'alice');
    await user.type(screen.getByLabelText('Mot de passe'), 'seven77');
    expect(forever).toBeDisabled();
    await user.type(screen.getByLabelText('Mot de passe'), '7');
    await user.click(forever);
    expect(await screen.findByText('Mot de passe incorrect')).toBeInTheDocument();
    expect(screen.getByLabelText('Tapez alice pour confirmer')).toHaveValue('alice');
    expect(useAuthStore.getState().user).not.toBeNull();

    refuse = false;
    await user.click(forever);
    expect(await screen.findByText('page de connexion')).toBeInTheDocument();
    expect(useAuthStore.getState().user).toBeNull();
    expect(calls.map((c) => c.body)).toEqual([{ password: 'seven777' }, { password: 'seven777' }]);
  });
});

test('two-factor setup: digits only, six and the password to confirm, back to idle once on', async () => {
  let enabled = false;
  server.use(
    http.get('/api/users/me', () => HttpResponse.json({ ...ALICE, totp_enabled: enabled })),
    http.post('/api/auth/2fa/setup', () =>
      HttpResponse.json({ secret: 'JBSWY3DPEHPK3PXP', qr_url: 'otpauth://totp/Quillnest:alice?secret=JBSWY3DPEHPK3PXP&issuer=Quillnest', backup_codes: ['aaaa-bbbb'] }),
    ),
    http.post('/api/auth/2fa/confirm', async ({ request }) => {
      const { code } = (await request.clone().json()) as { code: string };
      await record(request);
      if (code !== '123456') return HttpResponse.json({ error: 'Code invalide' }, { status: 400 });
      enabled = true;
      return HttpResponse.json({ ok: true });
    }),
  );
  const user = show(SecuritySection);
  await user.click(await screen.findByRole('button', { name: 'Activer' }));
  expect(screen.getByText('JBSWY3DPEHPK3PXP')).toBeInTheDocument();
  expect(within(screen.getByRole('list', { name: 'Codes de secours' })).getByText('aaaa-bbbb')).toBeInTheDocument();
  const field = screen.getByLabelText("2. Entrez le code généré par l'app");
  const confirm = screen.getByRole('button', { name: "Confirmer l'activation" });
  await user.type(field, '12a3-45');
  expect(field).toHaveValue('12345');
  expect(confirm).toBeDisabled();
  await user.type(field, '6789');
  expect(field).toHaveValue('123456');
  expect(confirm).toBeDisabled();
  await user.type(screen.getByLabelText('3. Mot de passe actuel'), 'quillnest-demo');
  await user.click(confirm);
  expect(await screen.findByText('Activée — votre compte est protégé')).toBeInTheDocument();
  expect(screen.queryByText('JBSWY3DPEHPK3PXP')).not.toBeInTheDocument();
  expect(calls).toEqual([{ method: 'POST', path: '/api/auth/2fa/confirm', body: { code: '123456', password: 'quillnest-demo' } }]);
});

test('the password form needs both fields, keeps them on a refusal and clears on success', async () => {
  let refuse = true;
  server.use(
    http.post('/api/auth/change-password', async ({ request }) => {
      await record(request);
      return refuse ? HttpResponse.json({ error: 'Ancien mot de passe incorrect' }, { status: 400 }) : HttpResponse.json({ ok: true });
    }),
  );
  const user = show(AccountSection);
  await user.click(screen.getByRole('button', { name: 'Modifier' }));
  const change = screen.getByRole('button', { name: 'Changer le mot de passe' });
  await user.type(screen.getByLabelText('Mot de passe actuel'), 'ancien-secret');
  expect(change).toBeDisabled();
  const fresh = screen.getByLabelText('Nouveau mot de passe');
  await user.type(fresh, 'nouveau-secret');
  expect(fresh).toHaveAttribute('type', 'password');
  await user.click(screen.getAllByRole('button', { name: 'Afficher le mot de passe' })[1]!);
  expect(fresh).toHaveAttribute('type', 'text');
  await user.click(change);
  expect(await screen.findByText('Ancien mot de passe incorrect')).toBeInTheDocument();
  expect(fresh).toHaveValue('nouveau-secret');

  refuse = false;
  await user.click(change);
  expect(await screen.findByText('Mot de passe modifié')).toBeInTheDocument();
  expect(screen.queryByLabelText('Nouveau mot de passe')).not.toBeInTheDocument();
  await user.click(screen.getByRole('button', { name: 'Modifier' }));
  expect(screen.getByLabelText('Nouveau mot de passe')).toHaveValue('');
  expect(calls.map((c) => c.body)).toEqual([
    { old_password: 'ancien-secret', new_password: 'nouveau-secret' },
    { old_password: 'ancien-secret', new_password: 'nouveau-secret' },
  ]);
});

test('a failed export says so', async () => {
  server.use(http.get('/api/users/me/data-export', () => HttpResponse.json({ error: 'Indisponible' }, { status: 503 })));
  const user = show(DataExportCard);
  await user.click(screen.getByRole('button', { name: 'Télécharger' }));
  expect(await screen.findByText("Erreur lors de l'export")).toBeInTheDocument();
  expect(screen.getByRole('button', { name: 'Télécharger' })).toBeEnabled();
});
