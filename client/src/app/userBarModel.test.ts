import { expect, test } from 'vitest';
import { userBarLine } from './userBarModel';

test.each([
  [{ custom_status: ' En réunion ', custom_status_emoji: '📅', status: 'dnd', discriminator: '0042' }, '📅 En réunion'],
  [{ custom_status: null, custom_status_emoji: '🎧', status: 'online' }, '🎧'],
  [{ custom_status: '  ', status: 'idle', discriminator: '0042' }, 'Absent'],
  [{ status: 'weird', discriminator: '0042' }, '#0042'],
  [{}, '#0000'],
])('the user bar line of %j is %j', (user, line) => {
  expect(userBarLine(user)).toBe(line);
});
