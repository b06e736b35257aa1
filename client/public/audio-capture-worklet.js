// Cuts the microphone into fixed frames (20 ms by default) of mono samples and posts each one to the page.
// Frame buffers come back from the page once copied, so the audio thread allocates only while the pool warms up.
class AudioCaptureProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.frameSize = Math.round(sampleRate * ((options.processorOptions && options.processorOptions.frameMs) || 20) / 1000);
    this.pool = [];
    this.frame = this.take();
    this.filled = 0;
    this.running = true;
    this.port.onmessage = (e) => {
      if (e.data === 'stop') this.running = false;
      else if (e.data instanceof Float32Array && e.data.length === this.frameSize && this.pool.length < 16) this.pool.push(e.data);
    };
  }

  take() {
    return this.pool.pop() || new Float32Array(this.frameSize);
  }

  process(inputs) {
    if (!this.running) return false;
    const channels = inputs[0];
    if (!channels || channels.length === 0) return true;
    const count = channels[0].length;
    const scale = 1 / channels.length;
    for (let i = 0; i < count; i++) {
      let sum = 0;
      for (let c = 0; c < channels.length; c++) sum += channels[c][i];
      this.frame[this.filled++] = sum * scale;
      if (this.filled === this.frameSize) {
        this.port.postMessage(this.frame, [this.frame.buffer]);
        this.frame = this.take();
        this.filled = 0;
      }
    }
    return true;
  }
}
registerProcessor('audio-capture', AudioCaptureProcessor);
