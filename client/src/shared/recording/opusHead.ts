/**
 * The Opus identification header a WebM track needs as its codec private data, for encoders whose
 * configuration comes without one.
 */
export function opusHead(channels: number, inputSampleRate: number, preSkip = 312): Uint8Array {
  const head = new Uint8Array(19);
  head.set([0x4f, 0x70, 0x75, 0x73, 0x48, 0x65, 0x61, 0x64]); // "OpusHead"
  const view = new DataView(head.buffer);
  view.setUint8(8, 1); // version
  view.setUint8(9, channels);
  view.setUint16(10, preSkip, true);
  view.setUint32(12, inputSampleRate, true);
  view.setInt16(16, 0, true); // output gain
  view.setUint8(18, 0); // mapping family: mono or stereo
  return head;
}
