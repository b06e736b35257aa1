import { describe, expect, test } from 'vitest';
import { ALICE, service, signedInTrio } from '../helpers.js';

const signedIn = signedInTrio;

describe('settings', () => {
  test('PUT merges valid fields and refuses unknown or invalid ones without losing the rest', async () => {
    const { call } = await service();
    const token = (await call('POST', '/api/auth/login', { body: ALICE })).json.access_token as string;
    expect((await call('PUT', '/api/user/settings', { token, body: { accent_color: '#ff0000', font_size_px: 16 } })).status).toBe(200);
    expect(await call('PUT', '/api/user/settings', { token, body: { font_size_px: 99 } })).toMatchObject({ status: 400, json: { error: 'Valeur invalide pour font_size_px' } });
    expect(await call('PUT', '/api/user/settings', { token, body: { is_admin: true } })).toMatchObject({ status: 400, json: { error: 'Paramètre inconnu : is_admin' } });
    expect((await call('GET', '/api/user/settings', { token })).json).toMatchObject({ accent_color: '#ff0000', font_size_px: 16 });
  });
});

describe('user search', () => {
  test('user search in a server lists its members, prefix matches first; outsiders get 404', async () => {
    const { alice, dave } = await signedIn();
    const r = await alice('GET', '/users/search?q=o&server_id=1');
    expect(r.json.map((u: any) => u.username)).toEqual(['bob', 'carol']);
    expect(r.json[0]).toEqual({ id: '2', username: 'bob', avatar: null, discriminator: expect.any(String) });
    expect((await alice('GET', '/users/search?q=da&server_id=1')).json).toEqual([]);
    expect((await dave('GET', '/users/search?q=a&server_id=1')).status).toBe(404);
  });

  test('without a server the search covers the people the user shares a server with', async () => {
    const { alice, dave } = await signedIn();
    expect((await alice('GET', '/users/search?q=ca')).json.map((u: any) => u.username)).toEqual(['carol']);
    expect((await dave('GET', '/users/search?q=alice')).json).toEqual([]);
  });
});

describe('profiles and friends', () => {
  test('a friend request shows as pending, then as friends once answered; secrets never leave', async () => {
    const { alice, dave, daveId } = await signedIn();
    const user = (await alice('GET', '/users/2')).json;
    expect(user).toMatchObject({ username: 'bob' });
    expect(user).not.toHaveProperty('password_hash');
    expect(user).not.toHaveProperty('email');
    expect((await alice('GET', `/users/${daveId}/profile`)).json.relationship).toBe('none');
    expect((await alice('POST', '/friends', { user_id: daveId })).status).toBe(201);
    expect((await alice('GET', `/users/${daveId}/profile`)).json.relationship).toBe('pending_sent');
    expect((await dave('GET', '/users/1/profile')).json.relationship).toBe('pending_received');
    await dave('POST', '/friends', { user_id: '1' });
    expect((await alice('GET', `/users/${daveId}/profile`)).json.relationship).toBe('friend');
    expect((await alice('POST', '/friends', { user_id: '1' })).status).toBe(400);
    expect((await alice('GET', '/users/424242')).status).toBe(404);
  });
});
