import { afterEach, describe, expect, test, vi } from 'vitest';
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Toaster } from 'react-hot-toast';
import { http, HttpResponse } from 'msw';
import { mockService } from '../../test/msw';
import { VoiceRecorder } from './VoiceRecorder';

const server = mockService();

class FakeRecorder {
  static isTypeSupported = (t: string) => t === 'audio/ogg';
  state: 'inactive' | 'recording' = 'inactive';
  mimeType: string;
  ondataavailable: ((e: { data: Blob }) => void) | null = null;
  onstop: (() => void) | null = null;
  constructor(_stream: unknown, opts?: { mimeType?: string }) {
    this.mimeType = opts?.mimeType ?? '';
  }
  start() {
    this.state = 'recording';
  }
  stop() {
    this.state = 'inactive';
    this.ondataavailable?.({ data: new Blob(['son'], { type: this.mimeType }) });
    this.onstop?.();
  }
}

const track = { stop: vi.fn() };
function installMedia(getUserMedia: () => Promise<unknown>) {
  vi.stubGlobal('MediaRecorder', FakeRecorder);
  Object.defineProperty(navigator, 'mediaDevices', { value: { getUserMedia }, configurable: true });
  URL.createObjectURL = vi.fn(() => 'blob:voice');
  URL.revokeObjectURL = vi.fn();
}

/** The stop button, once the microphone is recording. */
async function recording() {
  const stop = await screen.findByRole('button', { name: "Arrêter l'enregistrement" });
  await waitFor(() => expect(stop).toBeEnabled());
  return stop;
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('voice recorder', () => {
  test('records, previews, then posts the message and uploads one file part named voice-<ms>.ogg', async () => {
    installMedia(async () => ({ getTracks: () => [track] }));
    const parts: { name: string; filename: string }[] = [];
    let posted: unknown;
    server.use(
      http.post('/api/servers/1/channels/7/messages', async ({ request }) => {
        posted = await request.json();
        return HttpResponse.json({ id: '55' }, { status: 201 });
      }),
      http.post('/api/servers/1/channels/7/messages/55/attachments', async ({ request }) => {
        for (const [name, value] of await request.formData()) parts.push({ name, filename: (value as File).name });
        return HttpResponse.json({}, { status: 201 });
      }),
    );
    // the test engine's form encoding drops file names, so the name is read where it is set
    const appended = vi.spyOn(FormData.prototype, 'append');
    const onClose = vi.fn();
    const user = userEvent.setup();
    render(<VoiceRecorder serverId="1" channelId="7" onClose={onClose} />);
    await user.click(await recording());
    expect(screen.getByText('Message vocal — durée 0:00')).toBeInTheDocument();
    expect(track.stop).toHaveBeenCalled();
    await user.click(screen.getByRole('button', { name: 'Envoyer le message vocal' }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(posted).toEqual({ content: '🎤 Message vocal (0:00)' });
    expect(parts.map((p) => p.name)).toEqual(['file']);
    const [name, file] = appended.mock.calls[0]!;
    expect(name).toBe('file');
    expect((file as File).name).toMatch(/^voice-\d+\.ogg$/);
    expect((file as File).type).toBe('audio/ogg');
  });

  test('a refused microphone closes the recorder without a message', async () => {
    installMedia(() => Promise.reject(new DOMException('refusé', 'NotAllowedError')));
    const onClose = vi.fn();
    render(<VoiceRecorder serverId="1" channelId="7" onClose={onClose} />);
    await waitFor(() => expect(onClose).toHaveBeenCalled());
  });

  test('a recorder that cannot be built here stops the microphone and says why', async () => {
    const tracks = [{ stop: vi.fn() }, { stop: vi.fn() }];
    installMedia(async () => ({ getTracks: () => tracks }));
    vi.stubGlobal(
      'MediaRecorder',
      class {
        static isTypeSupported = () => true;
        constructor() {
          throw new DOMException('The MediaRecorder is unsupported on this platform', 'NotSupportedError');
        }
      },
    );
    const onClose = vi.fn();
    render(
      <>
        <VoiceRecorder serverId="1" channelId="7" onClose={onClose} />
        <Toaster />
      </>,
    );
    expect(await screen.findByText("L'enregistrement audio n'est pas disponible ici")).toBeInTheDocument();
    expect(onClose).toHaveBeenCalled();
    for (const t of tracks) expect(t.stop).toHaveBeenCalled();
  });

  test('cancelling while recording closes the microphone and sends nothing', async () => {
    const tracks = [{ stop: vi.fn() }];
    installMedia(async () => ({ getTracks: () => tracks }));
    const onClose = vi.fn();
    const user = userEvent.setup();
    render(<VoiceRecorder serverId="1" channelId="7" onClose={onClose} />);
    await recording();
    await user.click(screen.getByRole('button', { name: "Annuler l'enregistrement" }));
    expect(onClose).toHaveBeenCalled();
    expect(tracks[0]!.stop).toHaveBeenCalled();
  });

  test('recording stops by itself at 120 s and shows the preview', async () => {
    installMedia(async () => ({ getTracks: () => [track] }));
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
    try {
      render(<VoiceRecorder serverId="1" channelId="7" onClose={vi.fn()} />);
      await recording();
      await act(async () => vi.advanceTimersByTime(119_000));
      expect(screen.getByText('1:59')).toBeInTheDocument();
      await act(async () => vi.advanceTimersByTime(1_000));
      expect(await screen.findByText('Message vocal — durée 2:00')).toBeInTheDocument();
    } finally {
      vi.useRealTimers();
    }
  });

  test('a failed send says so and keeps the preview', async () => {
    installMedia(async () => ({ getTracks: () => [track] }));
    server.use(http.post('/api/dms/9/messages', () => HttpResponse.json({ error: 'non' }, { status: 500 })));
    const user = userEvent.setup();
    render(
      <>
        <VoiceRecorder serverId="" channelId="9" onClose={vi.fn()} />
        <Toaster />
      </>,
    );
    await user.click(await recording());
    await user.click(screen.getByRole('button', { name: 'Envoyer le message vocal' }));
    expect(await screen.findByText("Erreur lors de l'envoi du message vocal")).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Envoyer le message vocal' })).toBeEnabled();
  });
  test('with a messages path (a group), the message and its file go there', async () => {
    installMedia(async () => ({ getTracks: () => [track] }));
    const hits: string[] = [];
    server.use(
      http.post('/api/dms/groups/g1/messages', () => {
        hits.push('message');
        return HttpResponse.json({ id: '56' }, { status: 201 });
      }),
      http.post('/api/dms/groups/g1/messages/56/attachments', () => {
        hits.push('file');
        return HttpResponse.json({}, { status: 201 });
      }),
    );
    const onClose = vi.fn();
    const user = userEvent.setup();
    render(<VoiceRecorder serverId="" channelId="g1" path="/dms/groups/g1/messages" onClose={onClose} />);
    await user.click(await recording());
    await user.click(screen.getByRole('button', { name: 'Envoyer le message vocal' }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(hits).toEqual(['message', 'file']);
  });
});
