import { describe, expect, test } from 'vitest';
import { service } from '../helpers.js';

describe('control API', () => {
  test('the control API exists only with the flag', async () => {
    const { app } = await service({ control: false });
    expect((await app.inject({ method: 'POST', url: '/__test/reset' })).statusCode).toBe(404);
  });
});
