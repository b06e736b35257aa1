import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { QueryClientProvider } from '@tanstack/react-query';
import { act, render, renderHook, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import type { ComponentType } from 'react';
import { MemoryRouter } from 'react-router';
import toast, { Toaster } from 'react-hot-toast';
import { createQueryClient } from '../../core/shell/queryClient';
import { mockService } from '../../test/msw';
import AdvancedSection, { clearLocalCache } from './AdvancedSection';
import AudioSection from './AudioSection';
import EmailsSection from './EmailsSection';
import NotificationsSection from './NotificationsSection';
import PrivacySection from './PrivacySection';
import { pickFields } from './settingsForm';
import { useTestStream } from './useMediaDevices';

const server = mockService();
const puts: { path: string; body: unknown }[] = [];

beforeEach(() => {
  puts.length = 0;
  server.use(
    http.get('/api/user/settings', () => HttpResponse.json({})),
    http.put('/api/user/*', async ({ request }) => {
      puts.push({ path: new URL(request.url).pathname, body: await request.json() });
      return HttpResponse.json({ ok: true });
    }),
  );
});

afterEach(() => {
  toast.remove();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

function show(Section: ComponentType) {
  const user = userEvent.setup();
  render(
    <QueryClientProvider client={createQueryClient()}>
      <MemoryRouter>
        <Section />
      </MemoryRouter>
      <Toaster />
    </QueryClientProvider>,
  );
  return user;
}

describe('stored fields', () => {
  test.each([
    [undefined, { on: true, at: '22:00' }],
    [{ on: false }, { on: false, at: '22:00' }],
    [{ on: 'false', at: 8 }, { on: true, at: '22:00' }],
    [{ on: false, at: '23:15', other: 1 }, { on: false, at: '23:15' }],
  ])('%j → %j', (stored, form) => {
    expect(pickFields(stored, { on: true, at: '22:00' })).toEqual(form);
  });
});

describe('notifications', () => {
  class FakeNotification {
    static permission: NotificationPermission = 'default';
    static answer: NotificationPermission = 'granted';
    static shown: unknown[] = [];
    static requestPermission = vi.fn(async () => FakeNotification.answer);
    constructor(title: string, options: unknown) {
      FakeNotification.shown.push([title, options]);
    }
  }
  beforeEach(() => {
    FakeNotification.shown = [];
  });

  test.each([
    ['unsupported', undefined, 'Non supporté par ce navigateur.'],
    ['refused', 'denied', 'Permission refusée. Modifie les paramètres de ton navigateur pour les activer.'],
  ] as const)('%s: says so and offers nothing', async (_name, permission, text) => {
    if (permission) {
      FakeNotification.permission = permission;
      vi.stubGlobal('Notification', FakeNotification);
    } else vi.stubGlobal('Notification', undefined);
    show(NotificationsSection);
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Activer les notifications bureau' })).not.toBeInTheDocument();
    expect(screen.queryByText('Activées')).not.toBeInTheDocument();
  });

  test('granted: "Tester" shows the test notification', async () => {
    FakeNotification.permission = 'granted';
    vi.stubGlobal('Notification', FakeNotification);
    localStorage.setItem('audio_notif_enabled', 'false');
    const user = show(NotificationsSection);
    expect(screen.getByText('Activées')).toBeInTheDocument();
    // the sound cue's own "Tester" is hidden while the sounds are off
    await user.click(screen.getByRole('button', { name: 'Tester' }));
    expect(FakeNotification.shown).toEqual([['Quillnest', { body: 'Les notifications fonctionnent !', icon: '/icon.svg' }]]);
  });

  test.each([
    ['granted', 'Notifications bureau activées !', 'Activées'],
    ['denied', 'Permission refusée par le navigateur', 'Permission refusée. Modifie les paramètres de ton navigateur pour les activer.'],
  ] as const)('not yet decided, the answer is %s', async (answer, toastText, after) => {
    FakeNotification.permission = 'default';
    FakeNotification.answer = answer;
    vi.stubGlobal('Notification', FakeNotification);
    const user = show(NotificationsSection);
    await user.click(screen.getByRole('button', { name: 'Activer les notifications bureau' }));
    expect(await screen.findByText(toastText)).toBeInTheDocument();
    expect(screen.getByText(after)).toBeInTheDocument();
  });

  test('the sounds switch is the cue setting, and quiet hours send their three fields only', async () => {
    vi.stubGlobal('Notification', undefined);
    server.use(http.get('/api/user/settings', () => HttpResponse.json({ quiet_hours_enabled: true, quiet_hours_start: '23:30', font_size_px: 16 })));
    const user = show(NotificationsSection);
    const sounds = screen.getByRole('switch', { name: /Sons de notification/ });
    expect(sounds).toBeChecked();
    await user.click(sounds);
    expect(localStorage.getItem('audio_notif_enabled')).toBe('false');

    expect(await screen.findByLabelText('Début')).toHaveValue('23:30');
    expect(screen.getByLabelText('Fin')).toHaveValue('08:00');
    await user.click(screen.getByRole('button', { name: 'Sauvegarder' }));
    expect(await screen.findByText('Sauvegardé')).toBeInTheDocument();
    expect(puts).toEqual([{ path: '/api/user/settings', body: { quiet_hours_enabled: true, quiet_hours_start: '23:30', quiet_hours_end: '08:00' } }]);
  });
});

test('a failed save says nothing and keeps the edit', async () => {
  server.use(http.put('/api/user/settings', () => HttpResponse.json({ error: 'Non' }, { status: 500 })));
  const user = show(PrivacySection);
  const online = screen.getByRole('switch', { name: /Afficher mon statut en ligne/ });
  await user.click(online);
  await user.selectOptions(screen.getByLabelText('Qui peut voir votre activité'), 'Personne');
  await user.click(screen.getByRole('button', { name: 'Sauvegarder' }));
  await waitFor(() => expect(screen.getByRole('button', { name: 'Sauvegarder' })).toBeEnabled());
  expect(screen.queryByRole('status')).not.toBeInTheDocument();
  expect(screen.queryByText('Sauvegardé')).not.toBeInTheDocument();
  expect(online).not.toBeChecked();
  expect(screen.getByLabelText('Qui peut voir votre activité')).toHaveValue('nobody');
});

describe('e-mails', () => {
  test.each([
    ['saved', () => HttpResponse.json({ ok: true }), 'Préférences email sauvegardées'],
    ['refused', () => HttpResponse.json({ error: 'Non' }, { status: 500 }), 'Erreur lors de la sauvegarde'],
  ])('%s', async (_name, answer, text) => {
    const bodies: unknown[] = [];
    server.use(
      http.get('/api/user/email-prefs', () => HttpResponse.json({ dm_unread_notify: true })),
      http.put('/api/user/email-prefs', async ({ request }) => {
        bodies.push(await request.json());
        return answer();
      }),
    );
    const user = show(EmailsSection);
    const digest = screen.getByRole('switch', { name: /Résumé email — DMs non lus/ });
    await waitFor(() => expect(digest).toBeChecked());
    await user.click(digest);
    await user.click(screen.getByRole('button', { name: 'Sauvegarder' }));
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(bodies).toEqual([{ dm_unread_notify: false }]);
  });
});

describe('advanced', () => {
  test('clearing the cache empties every local key, session tokens included, then reloads 800 ms later', () => {
    vi.useFakeTimers();
    for (const key of ['qn_theme', 'access_token', 'refresh_token', 'qn_draft_7']) localStorage.setItem(key, 'x');
    const reload = vi.fn();
    clearLocalCache(reload);
    expect(localStorage.length).toBe(0);
    vi.advanceTimersByTime(799);
    expect(reload).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(reload).toHaveBeenCalledOnce();
  });

  test('the user agent line is cut at 60 characters', () => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('A'.repeat(80));
    show(AdvancedSection);
    expect(screen.getByText(`UA: ${'A'.repeat(60)}...`)).toBeInTheDocument();
  });
});

describe('audio', () => {
  function fakeMedia(permission: PermissionState) {
    const stop = vi.fn();
    const getUserMedia = vi.fn<(constraints: unknown) => Promise<unknown>>(async () => ({ getTracks: () => [{ stop }] }));
    let labelled = false;
    vi.stubGlobal('navigator', {
      ...navigator,
      permissions: { query: async () => ({ state: permission, addEventListener() {}, removeEventListener() {} }) },
      mediaDevices: {
        getUserMedia: async (c: unknown) => {
          labelled = true;
          return getUserMedia(c);
        },
        enumerateDevices: async () => [
          { kind: 'audioinput', deviceId: 'default', label: labelled ? 'Défaut' : '' },
          { kind: 'audioinput', deviceId: 'abcdef0123', label: labelled ? 'Micro USB' : '' },
        ],
        addEventListener() {},
        removeEventListener() {},
      },
    });
    return { stop, getUserMedia };
  }

  test('refused: the notice, and without output choice its own text', async () => {
    fakeMedia('denied');
    show(AudioSection);
    expect(await screen.findByText('Accès micro refusé. Autorisez dans les paramètres du navigateur.')).toBeInTheDocument();
    expect(screen.getByText('Votre navigateur ne supporte pas la sélection de sortie audio.')).toBeInTheDocument();
  });

  test('"Autoriser" opens the microphone only to let it go, then lists the devices by name', async () => {
    const { stop } = fakeMedia('prompt');
    const user = show(AudioSection);
    expect(await screen.findByRole('option', { name: 'Micro abcdef' })).toBeInTheDocument();
    await user.click(await screen.findByRole('button', { name: 'Autoriser' }));
    expect(await screen.findByRole('option', { name: 'Micro USB' })).toBeInTheDocument();
    expect(stop).toHaveBeenCalledOnce();
    expect(screen.queryByText('Autorisation micro requise pour voir les périphériques.')).not.toBeInTheDocument();
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['Défaut du système', 'Micro USB']);
  });

  test('noise suppression goes through the voice store', async () => {
    fakeMedia('granted');
    const user = show(AudioSection);
    await user.click(screen.getByRole('switch', { name: /Suppression de bruit/ }));
    await waitFor(() => expect(localStorage.getItem('qn_noise_suppression')).toBe('false'));
  });
});

describe('test streams', () => {
  test('a device change while running stops the stream and opens the new device 100 ms later; unmounting ends it', async () => {
    vi.useFakeTimers();
    const ended: string[] = [];
    const open = vi.fn(async (id: string) => () => void ended.push(id));
    const { result, rerender, unmount } = renderHook(({ id }) => useTestStream(open, id), { initialProps: { id: 'a' } });
    await act(() => result.current.start());
    expect(open.mock.calls).toEqual([['a']]);

    rerender({ id: 'b' });
    expect(ended).toEqual(['a']);
    await act(() => vi.advanceTimersByTimeAsync(99));
    expect(open).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(open.mock.calls).toEqual([['a'], ['b']]);
    expect(result.current.running).toBe(true);

    unmount();
    expect(ended).toEqual(['a', 'b']);
  });

  test('a device change while stopped opens nothing', async () => {
    vi.useFakeTimers();
    const open = vi.fn(async () => () => {});
    const { rerender } = renderHook(({ id }) => useTestStream(open, id), { initialProps: { id: 'a' } });
    rerender({ id: 'b' });
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(open).not.toHaveBeenCalled();
  });
});
