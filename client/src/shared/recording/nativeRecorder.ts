import type { AudioRecorder, Recording } from './audioRecorder';

/** The engine's own MediaRecorder; its constructor may throw where the engine cannot record. */
export class NativeRecorder implements AudioRecorder {
  readonly path = 'native';
  private recorder: MediaRecorder | null = null;
  private chunks: Blob[] = [];
  private startedAt = 0;
  private endedAt: number | null = null;
  private discard = false;

  constructor(
    private stream: MediaStream,
    private type: string,
    private timesliceMs: number,
    private onError?: (error: unknown) => void,
  ) {}

  async start() {
    const rec = this.type ? new MediaRecorder(this.stream, { mimeType: this.type }) : new MediaRecorder(this.stream);
    this.recorder = rec;
    rec.ondataavailable = (e) => {
      if (!this.discard && e.data.size) this.chunks.push(e.data);
    };
    rec.onerror = (e) => {
      this.cancel();
      this.onError?.((e as Event & { error?: unknown }).error ?? e);
    };
    this.startedAt = Date.now();
    rec.start(this.timesliceMs);
  }

  elapsed() {
    return this.startedAt ? ((this.endedAt ?? Date.now()) - this.startedAt) / 1000 : 0;
  }

  stop(): Promise<Recording> {
    const rec = this.recorder;
    if (!rec) return Promise.reject(new Error('not recording'));
    return new Promise((resolve) => {
      const finish = () => {
        this.endedAt ??= Date.now();
        const type = rec.mimeType || this.type || 'audio/webm';
        resolve({ blob: new Blob(this.chunks, { type }), type, seconds: this.elapsed() });
        this.chunks = [];
      };
      if (rec.state === 'inactive') return finish();
      rec.onstop = finish;
      this.endedAt = Date.now();
      rec.stop();
    });
  }

  cancel() {
    this.discard = true;
    this.chunks = [];
    const rec = this.recorder;
    if (rec && rec.state !== 'inactive') {
      this.endedAt ??= Date.now();
      rec.onstop = null;
      rec.stop();
    }
  }
}
