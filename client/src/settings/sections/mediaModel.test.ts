import { describe, expect, test } from 'vitest';
import { choosableDevices, deviceLabel, meterLevel } from './mediaModel';

describe('device labels', () => {
  test.each([
    [{ kind: 'audioinput', label: 'Micro USB', deviceId: 'abcdef123' }, 'Micro USB'],
    [{ kind: 'audioinput', label: '', deviceId: 'abcdef123' }, 'Micro abcdef'],
    [{ kind: 'audiooutput', label: '', deviceId: '9f8e7d6c' }, 'Sortie 9f8e7d'],
    [{ kind: 'videoinput', label: '', deviceId: 'cam1' }, 'Caméra cam1'],
    [{ kind: 'videoinput', label: 'Fake Default Video Input', deviceId: 'x' }, 'Fake Default Video Input'],
  ])('%j → %s', (device, label) => {
    expect(deviceLabel(device)).toBe(label);
  });

  test('the default entries and devices of other kinds are left out', () => {
    const devices = [
      { kind: 'audioinput', deviceId: 'default' },
      { kind: 'audioinput', deviceId: 'communications' },
      { kind: 'audioinput', deviceId: 'mic-a' },
      { kind: 'audioinput', deviceId: '' },
      { kind: 'audiooutput', deviceId: 'out-a' },
      { kind: 'videoinput', deviceId: 'cam-a' },
    ];
    expect(choosableDevices(devices, 'audioinput').map((d) => d.deviceId)).toEqual(['mic-a']);
    expect(choosableDevices(devices, 'videoinput').map((d) => d.deviceId)).toEqual(['cam-a']);
  });
});

describe('meter', () => {
  test.each([
    [[], 0],
    [[0, 0, 0, 0], 0],
    [[64, 64], 50],
    [[128, 0], 50],
    [[128, 128, 128], 100],
    [[255, 255], 100],
    [[255, 1], 100],
    [[32, 0, 0, 0], 6.25],
  ])('%j → %d %%', (data, level) => {
    expect(meterLevel(Uint8Array.from(data))).toBeCloseTo(level, 10);
  });
});
