// Cuts the outgoing audio into 20 ms frames of 16-bit mono samples (48 kHz) for the desktop host. A frame whose
// peak is at least RISE times every peak of the HISTORY frames before it (and above FLOOR) is flagged, so a
// benchmark can time a click; relative, because the page's filters and compressor change a click's level.
// Frame buffers come back from the page once sent, so the audio thread allocates only while the pool warms up.
const FRAME = 960;
const FLOOR = 0.02;
const RISE = 8;
const HISTORY = 10;

class HostAudioTapProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.pool = [];
    this.frame = this.take();
    this.filled = 0;
    this.start = 0;
    this.peak = 0;
    this.peakAt = 0;
    this.peaks = new Float32Array(HISTORY);
    this.seen = 0;
    this.running = true;
    this.port.onmessage = (e) => {
      if (e.data === 'stop') this.running = false;
      else if (e.data instanceof ArrayBuffer && e.data.byteLength === FRAME * 2 && this.pool.length < 16) this.pool.push(new Int16Array(e.data));
    };
  }

  take() {
    return this.pool.pop() || new Int16Array(FRAME);
  }

  process(inputs) {
    if (!this.running) return false;
    const channels = inputs[0];
    if (!channels || channels.length === 0) return true;
    const count = channels[0].length;
    const scale = 1 / channels.length;
    for (let i = 0; i < count; i++) {
      if (this.filled === 0) this.start = currentTime + i / sampleRate;
      let s = 0;
      for (let c = 0; c < channels.length; c++) s += channels[c][i];
      s *= scale;
      if (s > 1) s = 1;
      else if (s < -1) s = -1;
      const a = s < 0 ? -s : s;
      if (a > this.peak) {
        this.peak = a;
        this.peakAt = currentTime + i / sampleRate;
      }
      this.frame[this.filled++] = Math.round(s < 0 ? s * 0x8000 : s * 0x7fff);
      if (this.filled === FRAME) {
        let before = 0;
        for (let k = 0; k < HISTORY; k++) if (this.peaks[k] > before) before = this.peaks[k];
        const mark = this.seen >= HISTORY && this.peak >= FLOOR && this.peak >= before * RISE;
        this.peaks[this.seen++ % HISTORY] = this.peak;
        // a marked frame is timed from its click, the others from their first sample
        this.port.postMessage({ buf: this.frame.buffer, t: mark ? this.peakAt : this.start, mark }, [this.frame.buffer]);
        this.frame = this.take();
        this.filled = 0;
        this.peak = 0;
    this.peakAt = 0;
      }
    }
    return true;
  }
}
registerProcessor('host-audio-tap', HostAudioTapProcessor);
