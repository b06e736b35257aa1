// Noise gate of the voice microphone chain: attenuates steady noise below speech level, with a gradual
// attack and release so the pauses between words do not click. One envelope and one gain advance once
// per sample frame and apply to every channel alike (a loop per channel would age them twice as fast on stereo).
class NoiseGateProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors() {
    return [
      { name: 'threshold', defaultValue: 0.02, minValue: 0, maxValue: 1 },
      { name: 'attack', defaultValue: 0.01, minValue: 0.001, maxValue: 1 },
      { name: 'release', defaultValue: 0.15, minValue: 0.001, maxValue: 2 },
      { name: 'floor', defaultValue: 0.08, minValue: 0, maxValue: 1 },
    ];
  }

  constructor() {
    super();
    this._envelope = 0;
    this._gain = 1;
  }

  process(inputs, outputs, parameters) {
    const input = inputs[0];
    const output = outputs[0];
    if (!input || input.length === 0) return true;
    const threshold = parameters.threshold[0];
    const floor = parameters.floor[0];
    const a = Math.exp(-1 / (sampleRate * parameters.attack[0]));
    const r = Math.exp(-1 / (sampleRate * parameters.release[0]));
    const channels = Math.min(input.length, output.length);
    const frames = input[0].length;
    let envelope = this._envelope;
    let gain = this._gain;
    for (let i = 0; i < frames; i++) {
      let level = 0;
      for (let ch = 0; ch < channels; ch++) {
        const v = Math.abs(input[ch][i]);
        if (v > level) level = v;
      }
      envelope = envelope * 0.99 + level * 0.01;
      const target = envelope >= threshold ? 1 : floor;
      const c = target < gain ? r : a;
      gain = target + (gain - target) * c;
      for (let ch = 0; ch < channels; ch++) output[ch][i] = input[ch][i] * gain;
    }
    this._envelope = envelope;
    this._gain = gain;
    return true;
  }
}

registerProcessor('noise-gate-processor', NoiseGateProcessor);
