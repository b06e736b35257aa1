import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { FakeAudioContext, FakeStream, FakeTrack } from '../fakeMedia';
import { setVoiceDeps } from '../voiceDeps';
import { encodeSamples, FrameQueue, resetTap, tapDeps, tapStats, tapUse, type TapFrame } from './hostAudioTap';

const frame = (first: number, mark = false, at = first): TapFrame => ({ samples: Int16Array.from({ length: 960 }, (_, i) => first + i), at, mark });

describe('frames waiting for the bridge', () => {
  test('at most four wait: the oldest go first and are counted', () => {
    const q = new FrameQueue();
    for (let i = 0; i < 7; i++) q.push(frame(i * 1000));
    expect([q.length, q.dropped]).toEqual([4, 3]);
    const batch = q.take(false)!;
    expect(batch.samples.length).toBe(4 * 960);
    expect([batch.samples[0], batch.samples[960], batch.samples[3 * 960 + 959]]).toEqual([3000, 4000, 6000 + 959]);
    expect(q.take(false)).toBeNull();
  });

  test.each([
    ['marks off: one call, no mark', false, [[0, 1, 2]], [undefined]],
    ['marks on, marked frame second: it opens its own call', true, [[0], [1, 2]], [undefined, 1000]],
    ['marks on, marked frame first', true, [[1], [2]], [1000, 2000]],
  ])('%s', (_label, withMarks, calls, marks) => {
    const q = new FrameQueue();
    const frames = withMarks && marks[0] === 1000 ? [frame(1000, true), frame(2000, true)] : [frame(0), frame(1000, true), frame(2000)];
    frames.forEach((f) => q.push(f));
    const out: { firsts: number[]; mark?: number }[] = [];
    for (let b = q.take(withMarks); b; b = q.take(withMarks)) out.push({ firsts: b.frames.map((f) => f.samples[0]! / 1000), mark: b.mark });
    expect(out.map((o) => o.firsts)).toEqual(calls);
    expect(out.map((o) => o.mark)).toEqual(marks);
  });

  test('base64 of 16-bit little-endian samples', () => {
    const samples = Int16Array.from([0, 1, -1, 0x7fff, -0x8000, 0x1234]);
    const bytes = Uint8Array.from(atob(encodeSamples(samples)), (c) => c.charCodeAt(0));
    expect([...bytes]).toEqual([0, 0, 1, 0, 0xff, 0xff, 0xff, 0x7f, 0x00, 0x80, 0x34, 0x12]);
    // a view into a larger buffer encodes only its own samples; every padding length
    expect([1, 2, 3].map((n) => encodeSamples(samples.subarray(1, 1 + n)))).toEqual([btoa('\x01\x00'), btoa('\x01\x00\xff\xff'), btoa('\x01\x00\xff\xff\xff\x7f')]);
  });
});

describe('the tap worklet', () => {
  type Processor = { process: (inputs: Float32Array[][]) => boolean; port: { postMessage: (m: unknown) => void; onmessage: ((e: { data: unknown }) => void) | null } };
  function load(): { proc: Processor; posted: { buf: ArrayBuffer; t: number; mark: boolean }[]; g: Record<string, unknown> } {
    const posted: { buf: ArrayBuffer; t: number; mark: boolean }[] = [];
    let Ctor: (new () => Processor) | null = null;
    const g = globalThis as Record<string, unknown>;
    class Base {
      port = { postMessage: (m: { buf: ArrayBuffer; t: number; mark: boolean }) => posted.push(m), onmessage: null };
    }
    Object.assign(g, { currentTime: 0, sampleRate: 48_000 });
    const code = readFileSync(resolve(dirname(fileURLToPath(import.meta.url)), '../../../public/host-audio-tap-worklet.js'), 'utf8');
    new Function('AudioWorkletProcessor', 'registerProcessor', code)(Base, (name: string, c: new () => Processor) => {
      expect(name).toBe('host-audio-tap');
      Ctor = c;
    });
    return { proc: new Ctor!(), posted, g };
  }
  afterEach(() => {
    const g = globalThis as Record<string, unknown>;
    delete g.currentTime;
    delete g.sampleRate;
  });

  test('960-sample frames of 16-bit mono (channels averaged, clipped), timed at their first sample', () => {
    const { proc, posted, g } = load();
    for (let b = 0; b < 8; b++) {
      g.currentTime = (b * 128) / 48_000;
      const left = new Float32Array(128).fill(b === 0 ? 2 : 0.5);
      const right = new Float32Array(128).fill(b === 0 ? 2 : -0.5);
      if (b === 0) right[1] = -2;
      expect(proc.process([[left, right]])).toBe(true);
    }
    expect(posted).toHaveLength(1);
    const samples = new Int16Array(posted[0]!.buf);
    expect([samples.length, samples[0], samples[1], samples[200]]).toEqual([960, 0x7fff, 0, 0]);
    expect(posted[0]!.t).toBe(0);
    // the next frame starts 64 samples into the eighth block
    expect(proc.process([[new Float32Array(128)]])).toBe(true);
    expect(posted).toHaveLength(1);
  });

  test.each([
    ['a click after 200 ms of near silence: its first frame only', [[0.002, 10], [0.05, 2]], [10]],
    ['louder speech that never paused', [[0.2, 10], [0.5, 2]], []],
    ['a rise too faint to be a click', [[0, 10], [0.015, 1]], []],
    ['a click before 200 ms of history', [[0, 3], [0.8, 1]], []],
  ])('marks: %s', (_label, parts, marked) => {
    const { proc, posted } = load();
    for (const [level, n] of parts) for (let i = 0; i < n! * 960; i += 128) proc.process([[new Float32Array(128).fill(level!)]]);
    expect(posted.flatMap((p, i) => (p.mark ? [i] : []))).toEqual(marked);
  });

  test('stops when told, and keeps buffers the page gives back', () => {
    const { proc, posted } = load();
    proc.port.onmessage!({ data: new ArrayBuffer(1920) });
    for (let i = 0; i < 960; i += 128) proc.process([[new Float32Array(128)]]);
    expect(posted).toHaveLength(1);
    proc.port.onmessage!({ data: 'stop' });
    expect(proc.process([[new Float32Array(128)]])).toBe(false);
  });
});

describe('one tap for the page', () => {
  const restores: (() => void)[] = [];
  let ctxs: FakeAudioContext[];
  let nodes: { port: { postMessage: ReturnType<typeof vi.fn>; onmessage: ((e: MessageEvent) => void) | null } }[];
  let sends: { data: string; mark?: number }[];
  let answer: (() => void)[];

  beforeEach(() => {
    ctxs = [];
    nodes = [];
    sends = [];
    answer = [];
    const before = { ...tapDeps };
    tapDeps.node = () => {
      const n = { port: { postMessage: vi.fn(), onmessage: null }, connect: vi.fn(), disconnect: vi.fn() };
      nodes.push(n);
      return n as unknown as AudioWorkletNode;
    };
    tapDeps.send = (args) => {
      sends.push(args);
      return new Promise<null>((r) => answer.push(() => r(null)));
    };
    restores.push(
      () => Object.assign(tapDeps, before),
      setVoiceDeps({
        audioContext: (o) => {
          const c = new FakeAudioContext(o);
          ctxs.push(c);
          return c as unknown as AudioContext;
        },
        newStream: (tracks) => new FakeStream(tracks as unknown as FakeTrack[]) as unknown as MediaStream,
      }),
    );
  });
  afterEach(async () => {
    answer.splice(0).forEach((a) => a());
    await resetTap();
    restores.splice(0).forEach((r) => r());
    delete (window as { __qnVoiceBench?: unknown }).__qnVoiceBench;
  });

  const post = (t = 1) => nodes[0]!.port.onmessage!({ data: { buf: new Int16Array(960).fill(7).buffer, t, mark: true } } as MessageEvent);
  const flush = async () => {
    for (let i = 0; i < 20; i++) await Promise.resolve();
  };

  test('two senders of one track share one worklet at 48 kHz; it stops (context suspended) when neither sends', async () => {
    const mic = new FakeTrack('audio') as unknown as MediaStreamTrack;
    const a = {};
    const b = {};
    await tapUse(a, mic);
    await tapUse(b, mic);
    expect(ctxs.map((c) => c.options)).toEqual([{ sampleRate: 48_000 }]);
    expect(ctxs[0]!.addModule).toHaveBeenCalledWith('/host-audio-tap-worklet.js');
    expect(nodes).toHaveLength(1);
    expect(ctxs[0]!.nodes.filter((n) => n.kind === 'source')).toHaveLength(1);
    await tapUse(a, null);
    expect(tapStats().sending).toBe(true);
    await tapUse(b, null);
    expect(tapStats().sending).toBe(false);
    expect(ctxs[0]!.state).toBe('suspended');
    expect(nodes[0]!.port.postMessage).toHaveBeenCalledWith('stop');
  });

  test('three calls in flight at most; frames that pile up meanwhile are batched, the oldest dropped past four', async () => {
    await tapUse({}, new FakeTrack('audio') as unknown as MediaStreamTrack);
    for (let i = 0; i < 9; i++) post();
    expect(sends).toHaveLength(3);
    expect(tapStats()).toMatchObject({ waiting: 4, dropped: 2 });
    answer.shift()!();
    await flush();
    expect(sends).toHaveLength(4);
    expect(atob(sends[3]!.data).length).toBe(4 * 1920);
    // marks stay off outside the voice benchmark
    expect(sends.every((s) => s.mark === undefined)).toBe(true);
  });

  test("the audio chain's own track is read at the chain's last node, in its context: no second context, no stream source", async () => {
    const chainCtx = new FakeAudioContext({ sampleRate: 48_000 });
    const last = chainCtx.node('gain');
    const disconnect = vi.fn();
    last.disconnect = disconnect;
    const processed = new FakeTrack('audio') as unknown as MediaStreamTrack;
    const before = tapDeps.chainNode;
    tapDeps.chainNode = (t) => (t === processed ? { ctx: chainCtx as unknown as AudioContext, node: last as unknown as AudioNode } : null);
    restores.push(() => void (tapDeps.chainNode = before));
    await tapUse({}, processed);
    expect(ctxs).toHaveLength(0);
    expect(chainCtx.addModule).toHaveBeenCalledWith('/host-audio-tap-worklet.js');
    expect(last.outputs).toEqual([nodes[0]]);
    expect(chainCtx.nodes.filter((n) => n.kind === 'source')).toHaveLength(0);
    // a raw microphone track goes through the tap's own context
    const raw = new FakeTrack('audio') as unknown as MediaStreamTrack;
    const owner = {};
    await tapUse(owner, raw);
    expect(disconnect).toHaveBeenCalledWith(nodes[0]);
    expect(ctxs).toHaveLength(1);
    expect(ctxs[0]!.nodes.filter((n) => n.kind === 'source')).toHaveLength(1);
    await tapUse(owner, null);
    expect(chainCtx.state).toBe('running');
  });

  test('in the voice benchmark a marked frame carries its epoch time', async () => {
    (window as { __qnVoiceBench?: unknown }).__qnVoiceBench = true;
    await tapUse({}, new FakeTrack('audio') as unknown as MediaStreamTrack);
    // the click at context time 1.5 s, heard by the main thread 20 ms later by the context's clock
    Object.defineProperty(ctxs[0]!, 'currentTime', { value: 1.52, configurable: true });
    const now = vi.spyOn(performance, 'now').mockReturnValue(10_000);
    post(1.5);
    now.mockRestore();
    expect(sends[0]!.mark).toBeCloseTo(performance.timeOrigin + 10_000 - 20, 6);
  });
});
