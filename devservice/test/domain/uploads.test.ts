import { describe, expect, test } from 'vitest';
import { cleanFilename } from '../../src/domain/uploads.js';

describe('file names', () => {
  test.each([
    ['photo.jpg', 'photo.jpg'],
    ['C:\\Users\\x\\doc.pdf', 'doc.pdf'],
    ['../..', 'fichier'],
    ['a\u0000b\nc.txt', 'abc.txt'],
    ['', 'fichier'],
  ])('file name %j is shown as %j', (raw, shown) => {
    expect(cleanFilename(raw)).toBe(shown);
  });
});
