// One-pixel GIF pictures in a chosen colour: the Tenor stand-in's media.

/** A 1×1 GIF89a of this colour (0xRRGGBB). */
export function tinyGif(rgb: number): Buffer {
  const r = (rgb >> 16) & 0xff;
  const g = (rgb >> 8) & 0xff;
  const b = rgb & 0xff;
  return Buffer.from([
    ...Buffer.from('GIF89a', 'latin1'),
    1, 0, 1, 0, // 1 × 1
    0x80, 0, 0, // global colour table of 2 entries
    r, g, b, 0, 0, 0,
    0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, // image descriptor
    2, 2, 0x44, 0x01, 0, // LZW: clear, index 0, end
    0x3b,
  ]);
}
