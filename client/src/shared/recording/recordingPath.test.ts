import { describe, expect, test } from 'vitest';
import { chooseRecordingPath, videoRecordingType, type RecordingEnv } from './recordingPath';

const records = (...types: string[]) => ({ isTypeSupported: (t: string) => types.includes(t) });
const refusesAll = { isTypeSupported: () => false };

describe('choosing how to record', () => {
  test.each<[string, RecordingEnv, ReturnType<typeof chooseRecordingPath>]>([
    ['native usable: its first supported type', { microphone: true, mediaRecorder: records('audio/ogg', 'audio/mp4'), encoder: true }, { kind: 'native', type: 'audio/ogg' }],
    ['native offering only MP4: the encoder', { microphone: true, mediaRecorder: records('audio/mp4'), encoder: true }, { kind: 'encoder', type: 'audio/webm;codecs=opus' }],
    ['native offering only MP4, no encoder: MP4', { microphone: true, mediaRecorder: records('audio/mp4'), encoder: false }, { kind: 'native', type: 'audio/mp4' }],
    ['native preferred over the encoder', { microphone: true, mediaRecorder: records('audio/webm;codecs=opus'), encoder: true }, { kind: 'native', type: 'audio/webm;codecs=opus' }],
    ['native that cannot tell: its default', { microphone: true, mediaRecorder: {}, encoder: false }, { kind: 'native', type: '' }],
    ['native present but records nothing: the encoder', { microphone: true, mediaRecorder: refusesAll, encoder: true }, { kind: 'encoder', type: 'audio/webm;codecs=opus' }],
    ['native whose check throws: the encoder', { microphone: true, mediaRecorder: { isTypeSupported: () => { throw new Error('x'); } }, encoder: true }, { kind: 'encoder', type: 'audio/webm;codecs=opus' }],
    ['encoder only', { microphone: true, encoder: true }, { kind: 'encoder', type: 'audio/webm;codecs=opus' }],
    ['native present but unusable, no encoder: nothing', { microphone: true, mediaRecorder: refusesAll, encoder: false }, { kind: 'none' }],
    ['nothing at all', { microphone: true, encoder: false }, { kind: 'none' }],
    ['no microphone API: nothing even with both', { microphone: false, mediaRecorder: records('audio/webm'), encoder: true }, { kind: 'none' }],
  ])('%s', (_name, env, path) => expect(chooseRecordingPath(env)).toEqual(path));
});

describe('recording the camera too', () => {
  test.each<[string, RecordingEnv['mediaRecorder'], string | null]>([
    ['VP9 first', records('video/webm;codecs=vp8,opus', 'video/webm;codecs=vp9,opus'), 'video/webm;codecs=vp9,opus'],
    ['VP8 when VP9 is not offered', records('video/webm;codecs=vp8,opus', 'video/webm'), 'video/webm;codecs=vp8,opus'],
    ['an engine offering only MP4 video records none', records('video/mp4', 'audio/mp4'), null],
    ['an engine that cannot say records none', {}, null],
    ['an engine whose check throws records none', { isTypeSupported: () => { throw new Error('x'); } }, null],
    ['no native recorder', undefined, null],
  ])('%s', (_name, mediaRecorder, type) => expect(videoRecordingType({ microphone: true, mediaRecorder, encoder: true })).toBe(type));
});
