import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { EncoderRecorder } from './encoderRecorder';

// WebCodecs and Web Audio as far as the recorder uses them; mediabunny itself is real.
class FakeChunk {
  byteLength = 3;
  constructor(
    public type: string,
    public timestamp: number,
    public duration: number,
  ) {}
  copyTo(dest: Uint8Array) {
    dest.set([0xfc, 0xff, 0xfe]);
  }
}

let node: { port: { onmessage: ((e: { data: Float32Array }) => void) | null; posted: unknown[]; postMessage(m: unknown): void } };
let encoded: { timestamp: number; numberOfFrames: number }[];
let descriptionGiven: Uint8Array | undefined;

class FakeEncoder {
  static isConfigSupported = async (config: AudioEncoderConfig) => ({ supported: config.codec === 'opus', config });
  state = 'unconfigured';
  private first = true;
  constructor(private init: { output: (c: FakeChunk, meta?: unknown) => void }) {}
  configure() {
    this.state = 'configured';
  }
  encode(data: { timestamp: number; numberOfFrames: number }) {
    encoded.push({ timestamp: data.timestamp, numberOfFrames: data.numberOfFrames });
    const meta = this.first ? { decoderConfig: { codec: 'opus', sampleRate: 48000, numberOfChannels: 1, description: descriptionGiven } } : undefined;
    this.first = false;
    this.init.output(new FakeChunk('key', data.timestamp, 20_000), meta);
  }
  async flush() {}
  close() {
    this.state = 'closed';
  }
}

class FakeContext {
  sampleRate = 48000;
  state = 'running';
  destination = {};
  audioWorklet = { addModule: vi.fn(async () => {}) };
  close = vi.fn(async () => {});
  createMediaStreamSource() {
    return { connect() {}, disconnect() {} };
  }
}

beforeEach(() => {
  encoded = [];
  descriptionGiven = undefined;
  vi.stubGlobal('AudioContext', FakeContext);
  vi.stubGlobal('AudioEncoder', FakeEncoder);
  vi.stubGlobal('EncodedAudioChunk', FakeChunk);
  vi.stubGlobal('EncodedVideoChunk', class {});
  vi.stubGlobal(
    'AudioData',
    class {
      constructor(init: { timestamp: number; numberOfFrames: number }) {
        Object.assign(this, init);
      }
      close() {}
    },
  );
  vi.stubGlobal(
    'AudioWorkletNode',
    class {
      port = { onmessage: null, posted: [] as unknown[], postMessage(m: unknown) { this.posted.push(m); } };
      constructor() {
        // eslint-disable-next-line @typescript-eslint/no-this-alias
        node = this;
      }
      connect() {}
      disconnect() {}
    },
  );
});
afterEach(() => vi.unstubAllGlobals());

const frame = () => new Float32Array(960).fill(0.25);
const bytesOf = (blob: Blob) =>
  new Promise<Uint8Array>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
    reader.onerror = () => reject(reader.error);
    reader.readAsArrayBuffer(blob);
  });
const find = (hay: Uint8Array, needle: string) => Buffer.from(hay).indexOf(Buffer.from(needle, 'latin1'));

describe('the encoder path', () => {
  test.each([
    ['the encoder gives no Opus header: one is written', undefined],
    ['the encoder gives its own header: it is kept', new Uint8Array([...Buffer.from('OpusHead', 'latin1'), 1, 1, 0x38, 1, 0x80, 0xbb, 0, 0, 0, 0, 0])],
  ])('%s; 20 ms frames become a WebM file timed by the samples', async (_name, description) => {
    descriptionGiven = description;
    const rec = new EncoderRecorder({} as MediaStream, 'audio/webm;codecs=opus');
    await rec.start();
    for (let i = 0; i < 150; i++) node.port.onmessage!({ data: frame() });
    expect(rec.elapsed()).toBeCloseTo(3, 5);
    expect(encoded.slice(0, 3)).toEqual([
      { timestamp: 0, numberOfFrames: 960 },
      { timestamp: 20_000, numberOfFrames: 960 },
      { timestamp: 40_000, numberOfFrames: 960 },
    ]);
    // every frame goes back to the worklet's pool
    expect(node.port.posted.filter((m) => m instanceof Float32Array)).toHaveLength(150);

    const { blob, type, seconds } = await rec.stop();
    expect(type).toBe('audio/webm;codecs=opus');
    expect(seconds).toBeCloseTo(3, 5);
    const bytes = await bytesOf(blob);
    expect([...bytes.slice(0, 4)]).toEqual([0x1a, 0x45, 0xdf, 0xa3]);
    expect(find(bytes, 'A_OPUS')).toBeGreaterThan(0);
    expect(find(bytes, 'OpusHead')).toBeGreaterThan(0);
    expect(node.port.posted).toContain('stop');
  });

  test('an engine that cannot encode Opus refuses to start', async () => {
    vi.stubGlobal(
      'AudioEncoder',
      class extends FakeEncoder {
        static isConfigSupported = async (config: AudioEncoderConfig) => ({ supported: false, config });
      },
    );
    const rec = new EncoderRecorder({} as MediaStream, 'audio/webm;codecs=opus');
    await expect(rec.start()).rejects.toThrow(/Opus/);
  });

  test('frames arriving after cancelling are dropped', async () => {
    const rec = new EncoderRecorder({} as MediaStream, 'audio/webm;codecs=opus');
    await rec.start();
    const port = node.port;
    port.onmessage!({ data: frame() });
    rec.cancel();
    expect(port.onmessage).toBeNull();
    expect(encoded).toHaveLength(1);
  });
});
