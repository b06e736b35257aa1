import { describe, expect, test } from 'vitest';
import { recordingFileName } from './recordingModel';
import { SOUND_BAD_FORMAT, SOUND_TOO_BIG, durationText, nameFromFile, readVolume, soundFileError } from './soundboardModel';
import { MAX_PIECE_POINTS, boxOf, pieces, validStroke, whiteboardFileName, type Stroke } from './whiteboardModel';

describe('soundboard', () => {
  test.each([
    ['150', 100],
    ['-5', 0],
    [null, 80],
    ['abc', 80],
    ['42', 42],
  ])('stored volume %s → %i', (raw, volume) => expect(readVolume(raw)).toBe(volume));

  test.each([
    ['a 600 KB mp3', { name: 'gros.mp3', size: 600 * 1024, type: 'audio/mpeg' }, SOUND_TOO_BIG],
    ['bip.OGG of an unknown type', { name: 'bip.OGG', size: 1000, type: 'application/octet-stream' }, null],
    ['a wav by its type alone', { name: 'son', size: 1000, type: 'audio/wav' }, null],
    ['a text file', { name: 'notes.txt', size: 10, type: 'text/plain' }, SOUND_BAD_FORMAT],
    ['exactly 512 KB', { name: 'x.mp3', size: 524_288, type: '' }, null],
  ])('%s', (_label, file, error) => expect(soundFileError(file)).toBe(error));

  test('name from the file and duration text', () => {
    expect([nameFromFile('bip.OGG'), nameFromFile('a.b.wav'), nameFromFile('sans')]).toEqual(['bip', 'a.b', 'sans']);
    expect([durationText(1.25), durationText(3), durationText(null)]).toEqual(['1.3s', '3.0s', null]);
  });
});

describe('whiteboard', () => {
  const ok = { tool: 'rect', color: '#ffffff', size: 3, points: [{ x: 5, y: 5 }] };
  test.each([
    ['good', ok, true],
    ['unknown tool', { ...ok, tool: 'spray' }, false],
    ['size 21', { ...ok, size: 21 }, false],
    ['NaN point', { ...ok, points: [{ x: NaN, y: 1 }] }, false],
    ['no points', { ...ok, points: [] }, false],
  ])('received stroke %s: %s', (_label, m, accepted) => expect(validStroke(m) !== null).toBe(accepted));

  test('a long stroke goes in pieces of at most 2 000 points that join end to start and cover every point', () => {
    const points = Array.from({ length: 4500 }, (_, i) => ({ x: i, y: i }));
    const stroke: Stroke = { tool: 'pen', color: '#fff', size: 3, points };
    const parts = pieces(stroke);
    expect(parts.every((p) => p.points.length <= MAX_PIECE_POINTS)).toBe(true);
    for (let i = 1; i < parts.length; i++) expect(parts[i]!.points[0]).toEqual(parts[i - 1]!.points.at(-1));
    const joined = parts.flatMap((p, i) => (i === 0 ? p.points : p.points.slice(1)));
    expect(joined).toEqual(points);
    expect(JSON.stringify(parts[0]).length).toBeLessThan(64 * 1024);
    expect(pieces({ ...stroke, points: points.slice(0, 2000) })).toHaveLength(1);
  });

  test('a rectangle dragged from bottom-right to top-left has a positive size', () => {
    expect(boxOf({ x: 900, y: 700 }, { x: 100, y: 200 })).toEqual({ x: 100, y: 200, w: 800, h: 500 });
    expect(whiteboardFileName('10', 1700000000000)).toBe('whiteboard-10-1700000000000.png');
  });
});

describe('recording', () => {
  test.each([
    ['audio/webm;codecs=opus', 'webm'],
    ['video/webm;codecs=vp9,opus', 'webm'],
    ['audio/ogg', 'ogg'],
    ['audio/mp4', 'mp4'],
    ['', 'webm'],
  ])('%s → .%s', (type, ext) => {
    expect(recordingFileName(type, new Date('2026-03-01T09:05:07.123Z'))).toBe(`quillnest-recording-2026-03-01T09-05-07.${ext}`);
  });
});
