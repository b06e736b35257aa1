import { BufferTarget, EncodedAudioPacketSource, EncodedPacket, Output, WebMOutputFormat } from 'mediabunny';
import type { AudioRecorder, Recording } from './audioRecorder';
import { opusHead } from './opusHead';

export const CAPTURE_WORKLET_URL = '/audio-capture-worklet.js';
const FRAME_MS = 20;
const BITRATE = 64_000;

/**
 * Microphone → AudioWorklet (20 ms frames) → WebCodecs Opus → WebM, for engines whose MediaRecorder cannot
 * record. Only encoded packets are kept, about 8 kB a second.
 */
export class EncoderRecorder implements AudioRecorder {
  readonly path = 'encoder';
  private context: AudioContext | null = null;
  private node: AudioWorkletNode | null = null;
  private source: MediaStreamAudioSourceNode | null = null;
  private encoder: AudioEncoder | null = null;
  private output: Output<WebMOutputFormat, BufferTarget> | null = null;
  private packets: EncodedAudioPacketSource | null = null;
  private writing: Promise<void> = Promise.resolve();
  private failure: unknown = null;
  private sampleRate = 48_000;
  private samples = 0;
  private headSent = false;
  private done = false;

  constructor(
    private stream: MediaStream,
    private type: string,
    private onError?: (error: unknown) => void,
  ) {}

  async start() {
    let context: AudioContext;
    try {
      context = new AudioContext({ sampleRate: 48_000 });
    } catch {
      context = new AudioContext();
    }
    this.context = context;
    this.sampleRate = context.sampleRate;
    const config: AudioEncoderConfig = { codec: 'opus', sampleRate: this.sampleRate, numberOfChannels: 1, bitrate: BITRATE };
    const { supported } = await AudioEncoder.isConfigSupported(config);
    if (!supported) throw new Error(`Opus at ${this.sampleRate} Hz cannot be encoded here`);

    const output = new Output({ format: new WebMOutputFormat(), target: new BufferTarget() });
    const packets = new EncodedAudioPacketSource('opus');
    output.addAudioTrack(packets);
    await output.start();
    this.output = output;
    this.packets = packets;

    const encoder = new AudioEncoder({
      output: (chunk, meta) => this.write(chunk, meta),
      error: (e) => this.fail(e),
    });
    encoder.configure(config);
    this.encoder = encoder;

    await context.audioWorklet.addModule(CAPTURE_WORKLET_URL);
    if (this.done) return;
    const node = new AudioWorkletNode(context, 'audio-capture', {
      numberOfInputs: 1,
      numberOfOutputs: 1,
      outputChannelCount: [1],
      processorOptions: { frameMs: FRAME_MS },
    });
    node.port.onmessage = (e: MessageEvent<Float32Array<ArrayBuffer>>) => this.encode(e.data);
    this.node = node;
    this.source = context.createMediaStreamSource(this.stream);
    this.source.connect(node);
    // The node writes silence; reaching the destination keeps the graph pulling it.
    node.connect(context.destination);
    // Not awaited: a context that never resumes must not hold the microphone open in a start that never ends.
    if (context.state === 'suspended') void context.resume().catch(() => {});
  }

  private encode(frame: Float32Array<ArrayBuffer>) {
    const encoder = this.encoder;
    if (this.done || !encoder || encoder.state !== 'configured') return;
    const data = new AudioData({
      format: 'f32',
      sampleRate: this.sampleRate,
      numberOfFrames: frame.length,
      numberOfChannels: 1,
      timestamp: Math.round((this.samples * 1_000_000) / this.sampleRate),
      data: frame,
    });
    this.samples += frame.length;
    try {
      encoder.encode(data);
    } finally {
      data.close();
    }
    // AudioData copied the samples: the frame goes back to the worklet's pool.
    this.node?.port.postMessage(frame, [frame.buffer]);
  }

  private write(chunk: EncodedAudioChunk, meta?: EncodedAudioChunkMetadata) {
    const packets = this.packets;
    if (!packets) return;
    let first: EncodedAudioChunkMetadata | undefined;
    if (!this.headSent) {
      this.headSent = true;
      const given = meta?.decoderConfig;
      first = {
        decoderConfig: {
          codec: 'opus',
          sampleRate: given?.sampleRate ?? this.sampleRate,
          numberOfChannels: given?.numberOfChannels ?? 1,
          description: given?.description ?? opusHead(1, this.sampleRate),
        },
      };
    }
    const packet = EncodedPacket.fromEncodedChunk(chunk);
    this.writing = this.writing.then(() => packets.add(packet, first)).catch((e) => this.fail(e));
  }

  private fail(error: unknown) {
    this.failure ??= error;
    if (this.done) return;
    this.teardown();
    void this.output?.cancel().catch(() => {});
    this.onError?.(error);
  }

  /** Stops capture; the encoder and the file are left to the caller. */
  private teardown() {
    this.done = true;
    this.node?.port.postMessage('stop');
    if (this.node) this.node.port.onmessage = null;
    this.source?.disconnect();
    this.node?.disconnect();
    void this.context?.close().catch(() => {});
  }

  elapsed() {
    return this.samples / this.sampleRate;
  }

  async stop(): Promise<Recording> {
    if (this.failure) throw this.failure;
    this.teardown();
    const encoder = this.encoder;
    const output = this.output;
    if (!encoder || !output || !this.packets) throw new Error('not recording');
    if (encoder.state === 'configured') await encoder.flush();
    encoder.close();
    await this.writing;
    if (this.failure) throw this.failure;
    this.packets.close();
    await output.finalize();
    const buffer = output.target.buffer;
    if (!buffer) throw new Error('the recording has no data');
    return { blob: new Blob([buffer], { type: this.type }), type: this.type, seconds: this.elapsed() };
  }

  cancel() {
    if (this.done && !this.encoder) return;
    this.teardown();
    if (this.encoder && this.encoder.state !== 'closed') this.encoder.close();
    void this.output?.cancel().catch(() => {});
  }
}
