// Audio worklet registered by the voice chain; until the gate lands it passes audio through unchanged.
class NoiseGateProcessor extends AudioWorkletProcessor {
  process(inputs, outputs) {
    const input = inputs[0];
    const output = outputs[0];
    for (let ch = 0; ch < output.length; ch++) {
      if (input[ch]) output[ch].set(input[ch]);
    }
    return true;
  }
}
registerProcessor('noise-gate', NoiseGateProcessor);
