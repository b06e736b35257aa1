import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import toast, { Toaster } from 'react-hot-toast';
import { FakeStream, FakeTrack } from '../fakeMedia';
import { useVoiceStore } from '../voiceStore';
import { RoomTools } from './RoomTools';
import { CAMERA_LEFT_OUT } from './useRoomRecorder';

// The encoder path as far as the room sees it: what it was given and the file it hands back.
const encoder = vi.hoisted(() => ({ streams: [] as unknown[] }));
vi.mock('../../shared/recording/encoderRecorder', () => ({
  EncoderRecorder: class {
    readonly path = 'encoder';
    constructor(stream: unknown) {
      encoder.streams.push(stream);
    }
    async start() {}
    elapsed() {
      return 3;
    }
    async stop() {
      return { blob: new Blob(['opus'], { type: 'audio/webm;codecs=opus' }), type: 'audio/webm;codecs=opus', seconds: 3 };
    }
    cancel() {}
  },
}));

/** An engine's MediaRecorder that records the given types, or throws when built. */
function engineRecorder(types: string[], { throws = false } = {}) {
  return class FakeRecorder {
    static made: FakeRecorder[] = [];
    static isTypeSupported = (t: string) => types.includes(t);
    state: 'inactive' | 'recording' = 'inactive';
    timeslice = 0;
    mimeType: string;
    ondataavailable: ((e: { data: Blob }) => void) | null = null;
    onstop: (() => void) | null = null;
    onerror: ((e: Event) => void) | null = null;
    constructor(
      public stream: FakeStream,
      options?: MediaRecorderOptions,
    ) {
      if (throws) throw new DOMException('unsupported', 'NotSupportedError');
      this.mimeType = options?.mimeType ?? '';
      FakeRecorder.made.push(this);
    }
    start(timeslice: number) {
      this.state = 'recording';
      this.timeslice = timeslice;
    }
    stop() {
      this.state = 'inactive';
      this.ondataavailable?.({ data: new Blob(['images et son'], { type: this.mimeType }) });
      this.onstop?.();
    }
  };
}

const saved: { name: string; blob: Blob }[] = [];
let blobs: Map<string, Blob>;
const mic = new FakeTrack('audio', 'micro traité');
const camera = new FakeTrack('video', 'caméra');

function withEncoder() {
  vi.stubGlobal('AudioEncoder', class {});
  vi.stubGlobal('AudioData', class {});
  vi.stubGlobal('AudioWorkletNode', class {});
}

function show(tracks: FakeTrack[]) {
  useVoiceStore.setState({ localStream: new FakeStream(tracks) as unknown as MediaStream });
  return render(
    <QueryClientProvider client={new QueryClient()}>
      <RoomTools serverId="1" channelId="10" />
      <Toaster />
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  saved.length = 0;
  encoder.streams.length = 0;
  blobs = new Map();
  vi.stubGlobal('MediaStream', FakeStream);
  Object.defineProperty(navigator, 'mediaDevices', { value: { getUserMedia: vi.fn() }, configurable: true });
  URL.createObjectURL = vi.fn((blob: Blob) => {
    const url = `blob:${blobs.size}`;
    blobs.set(url, blob);
    return url;
  });
  URL.revokeObjectURL = vi.fn();
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    saved.push({ name: this.download, blob: blobs.get(this.getAttribute('href') ?? '')! });
  });
});

afterEach(() => {
  toast.remove();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  useVoiceStore.setState({ localStream: null });
});

const FILE_NAME = /^quillnest-recording-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.webm$/;

describe('room recording', () => {
  test('where the engine records WebM video, camera and sound go in one file, in 1 s chunks, saved on stop', async () => {
    const Recorder = engineRecorder(['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'audio/webm;codecs=opus']);
    vi.stubGlobal('MediaRecorder', Recorder);
    const user = userEvent.setup();
    show([mic, camera]);
    await user.click(screen.getByRole('button', { name: 'Enregistrer' }));
    expect(await screen.findByText('Enregistrement démarré')).toBeInTheDocument();
    const [rec] = Recorder.made;
    expect(rec).toMatchObject({ mimeType: 'video/webm;codecs=vp9,opus', timeslice: 1000, state: 'recording' });
    expect(rec!.stream.getTracks()).toEqual([mic, camera]);
    expect(screen.queryByText(CAMERA_LEFT_OUT)).toBeNull();

    await user.click(screen.getByRole('button', { name: "Arrêter l'enregistrement" }));
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]!.name).toMatch(FILE_NAME);
    expect(saved[0]!.blob.type).toBe('video/webm;codecs=vp9,opus');
    expect(saved[0]!.blob.size).toBeGreaterThan(0);
    expect(screen.getByRole('button', { name: 'Enregistrer' })).toBeInTheDocument();
  });

  test('the desktop engine (claims MP4, writes nothing) records the sound through the encoder and says the camera is left out', async () => {
    const Recorder = engineRecorder(['audio/mp4', 'video/mp4']);
    vi.stubGlobal('MediaRecorder', Recorder);
    withEncoder();
    const user = userEvent.setup();
    const view = show([mic, camera]);
    await user.click(screen.getByRole('button', { name: 'Enregistrer' }));
    expect(await screen.findByText('Enregistrement démarré')).toBeInTheDocument();
    expect(screen.getByText(CAMERA_LEFT_OUT)).toBeInTheDocument();
    expect(Recorder.made).toHaveLength(0);
    expect((encoder.streams[0] as FakeStream).getTracks()).toEqual([mic]);

    // leaving the view stops and saves
    view.unmount();
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]!.name).toMatch(FILE_NAME);
    expect(saved[0]!.blob.type).toBe('audio/webm;codecs=opus');
  });

  test('a sound-only session records no video and says nothing of a camera', async () => {
    const Recorder = engineRecorder(['video/webm;codecs=vp9,opus', 'audio/webm;codecs=opus']);
    vi.stubGlobal('MediaRecorder', Recorder);
    const user = userEvent.setup();
    show([mic]);
    await user.click(screen.getByRole('button', { name: 'Enregistrer' }));
    expect(await screen.findByText('Enregistrement démarré')).toBeInTheDocument();
    expect(Recorder.made[0]).toMatchObject({ mimeType: 'audio/webm;codecs=opus', timeslice: 1000 });
    expect(screen.queryByText(CAMERA_LEFT_OUT)).toBeNull();
  });

  test('a recorder that cannot start says so and the button comes back', async () => {
    vi.stubGlobal('MediaRecorder', engineRecorder(['video/webm;codecs=vp9,opus', 'audio/webm;codecs=opus'], { throws: true }));
    const user = userEvent.setup();
    show([mic, camera]);
    await user.click(screen.getByRole('button', { name: 'Enregistrer' }));
    expect(await screen.findByText("Impossible de démarrer l'enregistrement")).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Enregistrer' })).toBeEnabled();
  });

  test('where nothing can record, there is no button', () => {
    vi.stubGlobal('MediaRecorder', engineRecorder([]));
    show([mic, camera]);
    expect(screen.queryByRole('button', { name: 'Enregistrer' })).toBeNull();
  });
});
