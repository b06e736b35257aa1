import { describe, expect, test } from 'vitest';
import { sha256 } from '../../src/domain/ids.js';
import { totpCode } from '../../src/domain/totp.js';
import { CAROL, recordEvents, service, signedInTrio, withMember } from '../helpers.js';

describe('key bindings and e-mail preferences', () => {
  test('a binding is stored, replaced and reset; only known actions and real combinations are kept', async () => {
    const { alice } = await signedInTrio();
    expect((await alice('GET', '/user/keybindings')).json).toEqual([]);
    expect(await alice('POST', '/user/keybindings', { action: 'toggle_mute', key_combo: 'Ctrl+M' })).toEqual({ status: 200, json: { action: 'toggle_mute', key_combo: 'Ctrl+M' } });
    await alice('POST', '/user/keybindings', { action: 'search', key_combo: 'Ctrl+K' });
    await alice('POST', '/user/keybindings', { action: 'toggle_mute', key_combo: 'Ctrl+Shift+M' });
    for (const [body, error] of [
      [{ action: 'format_disk', key_combo: 'Ctrl+F' }, 'Action inconnue'],
      [{ action: 'search', key_combo: '  ' }, 'Combinaison de touches invalide'],
      [{ action: 'search', key_combo: 'K'.repeat(65) }, 'Combinaison de touches invalide'],
      [{ action: 'search' }, 'Combinaison de touches invalide'],
    ] as const) {
      expect(await alice('POST', '/user/keybindings', body)).toEqual({ status: 400, json: { error } });
    }
    expect((await alice('GET', '/user/keybindings')).json).toEqual([
      { action: 'toggle_mute', key_combo: 'Ctrl+Shift+M' },
      { action: 'search', key_combo: 'Ctrl+K' },
    ]);
    expect((await alice('DELETE', '/user/keybindings/toggle_mute')).status).toBe(204);
    expect((await alice('GET', '/user/keybindings')).json).toEqual([{ action: 'search', key_combo: 'Ctrl+K' }]);
  });

  test('the DM digest is off until turned on; anything but a boolean is refused', async () => {
    const { alice, bob } = await signedInTrio();
    expect((await alice('GET', '/user/email-prefs')).json).toEqual({ dm_unread_notify: false });
    expect((await alice('PUT', '/user/email-prefs', { dm_unread_notify: 'oui' })).json).toEqual({ error: 'Préférences email invalides' });
    expect((await alice('PUT', '/user/email-prefs', { dm_unread_notify: true })).json).toEqual({ dm_unread_notify: true });
    expect((await alice('GET', '/user/email-prefs')).json).toEqual({ dm_unread_notify: true });
    expect((await bob('GET', '/user/email-prefs')).json).toEqual({ dm_unread_notify: false });
  });
});

describe('connected accounts', () => {
  test.each([
    ['an https link', 'https://github.com/octo', 'https://github.com/octo'],
    ['an http link', 'http://steamcommunity.com/id/octo', 'http://steamcommunity.com/id/octo'],
    ['no link', null, null],
    ['a blank link', '   ', null],
  ])('%s is stored as given', async (_what, platform_url, stored) => {
    const { alice } = await signedInTrio();
    const r = await alice('POST', '/user/connected-accounts', { platform: 'github', platform_username: '  octo ', platform_url });
    expect(r).toEqual({ status: 201, json: { platform: 'github', platform_username: 'octo', platform_url: stored, verified: false, created_at: expect.any(String) } });
  });

  test.each([
    ['a javascript: link', { platform_url: 'javascript:alert(document.cookie)' }, 'URL du profil invalide (http ou https uniquement)'],
    ['a JavaScript: link with spaces', { platform_url: '  JavaScript:alert(1)' }, 'URL du profil invalide (http ou https uniquement)'],
    ['a data: link', { platform_url: 'data:text/html,<script>alert(1)</script>' }, 'URL du profil invalide (http ou https uniquement)'],
    ['text that is no address', { platform_url: 'github.com/octo' }, 'URL du profil invalide (http ou https uniquement)'],
    ['an unknown platform', { platform: 'myspace' }, 'Plateforme inconnue'],
    ['a blank user name', { platform_username: '   ' }, "Nom d'utilisateur requis"],
  ])('%s is refused and nothing is stored', async (_what, change, error) => {
    const { alice } = await signedInTrio();
    expect(await alice('POST', '/user/connected-accounts', { platform: 'github', platform_username: 'octo', platform_url: null, ...change })).toEqual({ status: 400, json: { error } });
    expect((await alice('GET', '/user/connected-accounts')).json).toEqual([]);
  });

  test('connecting again replaces the platform; disconnecting removes it once', async () => {
    const { alice } = await signedInTrio();
    await alice('POST', '/user/connected-accounts', { platform: 'reddit', platform_username: 'octo', platform_url: null });
    await alice('POST', '/user/connected-accounts', { platform: 'reddit', platform_username: 'octo2', platform_url: 'https://www.reddit.com/user/octo2' });
    await alice('POST', '/user/connected-accounts', { platform: 'steam', platform_username: 'octo', platform_url: null });
    expect((await alice('GET', '/user/connected-accounts')).json.map((a: { platform_username: string }) => a.platform_username)).toEqual(['octo2', 'octo']);
    expect((await alice('DELETE', '/user/connected-accounts/reddit')).status).toBe(204);
    expect(await alice('DELETE', '/user/connected-accounts/reddit')).toEqual({ status: 404, json: { error: 'Compte non connecté' } });
    expect((await alice('GET', '/user/connected-accounts')).json.map((a: { platform: string }) => a.platform)).toEqual(['steam']);
  });
});

describe('statistics', () => {
  test("messages, servers, friends and reactions given and received (one's own reaction is not received)", async () => {
    const s = await withMember();
    expect((await s.dave('GET', '/users/me/stats')).json).toEqual({
      messages_sent: 0,
      servers_joined: 1,
      friends_count: 0,
      reactions_given: 0,
      reactions_received: 0,
      member_since: expect.any(String),
    });
    const mine = (await s.dave('POST', '/servers/1/channels/7/messages', { content: 'bonjour' })).json;
    const bobs = (await s.bob('POST', '/servers/1/channels/7/messages', { content: 'salut' })).json;
    await s.bob('PUT', `/servers/1/channels/7/messages/${mine.id}/reactions/${encodeURIComponent('👍')}`);
    await s.dave('PUT', `/servers/1/channels/7/messages/${mine.id}/reactions/${encodeURIComponent('🎉')}`);
    await s.dave('PUT', `/servers/1/channels/7/messages/${bobs.id}/reactions/${encodeURIComponent('❤️')}`);
    await s.dave('POST', '/friends', { user_id: '2' });
    await s.bob('POST', '/friends', { user_id: s.daveId });
    expect((await s.dave('GET', '/users/me/stats')).json).toMatchObject({ messages_sent: 1, servers_joined: 1, friends_count: 1, reactions_given: 2, reactions_received: 1 });
  });
});

describe('data export', () => {
  test('a JSON attachment with the profile and messages, and none of the secrets', async () => {
    const s = await service();
    const login = (await s.call('POST', '/api/auth/login', { body: { ...CAROL, totp_code: totpCode('JBSWY3DPEHPK3PXP') } })).json as { access_token: string; refresh_token: string };
    const carol = s.ctx.state.users.byId.get('3')!;
    await s.call('POST', '/api/user/connected-accounts', { token: login.access_token, body: { platform: 'github', platform_username: 'carol', platform_url: null } });
    const r = await s.call('GET', '/api/users/me/data-export', { token: login.access_token });
    expect(r.status).toBe(200);
    expect(r.res.headers['content-disposition']).toBe('attachment; filename="quillnest-mes-donnees.json"');
    expect(r.json).toMatchObject({ user: { username: 'carol', email: 'carol@quillnest.test', totp_enabled: true }, connected_accounts: [{ platform: 'github' }] });
    expect((r.json.messages as unknown[]).length).toBeGreaterThan(0);
    const text = r.res.body;
    const sessionIds = [...s.ctx.state.sessions.byId.keys()];
    for (const secret of [carol.password_hash, 'JBSWY3DPEHPK3PXP', sha256('a1b2-c3d4'), login.access_token, login.refresh_token, ...sessionIds]) {
      expect(text).not.toContain(secret);
    }
    expect(text).not.toMatch(/password|totp_secret|backup|token/i);
  });
});

describe('account deletion', () => {
  test('a seeded user deletes their account with their password: sessions end, sign-in fails, servers hear of it', async () => {
    const s = await withMember();
    const seen = recordEvents();
    expect(await s.dave('DELETE', '/users/me', { password: 'pas-le-bon' })).toEqual({ status: 400, json: { error: 'Mot de passe incorrect' } });
    expect(await s.dave('DELETE', '/users/me', {})).toEqual({ status: 400, json: { error: 'Mot de passe incorrect' } });
    expect((await s.dave('GET', '/users/me')).status).toBe(200);

    expect((await s.dave('DELETE', '/users/me', { password: 'quillnest-demo' })).status).toBe(204);
    expect((await s.dave('GET', '/users/me')).status).toBe(401);
    expect((await s.call('POST', '/api/auth/login', { body: { email: 'dave@quillnest.test', password: 'quillnest-demo' } })).status).toBe(401);
    expect((await s.alice('GET', `/users/${s.daveId}`)).status).toBe(404);
    expect((await s.alice('GET', '/servers/1/members')).json.map((m: { user_id: string }) => m.user_id).sort()).toEqual(['1', '2', '3']);
    expect(seen.find((d) => d.event.type === 'MEMBER_LEAVE')?.event).toEqual({ type: 'MEMBER_LEAVE', server_id: '1', user_id: s.daveId });
    // the name is free again
    expect((await s.call('POST', '/api/auth/register', { body: { username: 'dave', email: 'dave2@quillnest.test', password: 'quillnest-demo' } })).status).toBe(200);
  });

  test("after bob's deletion alice's conversations, group, friends and channel still load, his messages under no name", async () => {
    const s = await signedInTrio();
    const seen = recordEvents();
    expect((await s.bob('DELETE', '/users/me', { password: 'quillnest-demo' })).status).toBe(204);
    const dms = await s.alice('GET', '/dms');
    expect(dms.status).toBe(200);
    for (const c of dms.json as { id: string; is_group?: boolean }[]) {
      const path = c.is_group ? `/dms/groups/${c.id}/messages` : `/dms/${c.id}/messages`;
      expect((await s.alice('GET', path)).status).toBe(200);
    }
    const group = (dms.json as { id: string; is_group?: boolean }[]).find((c) => c.is_group)!;
    expect((await s.alice('GET', `/dms/groups/${group.id}`)).json.members.map((m: { username: string }) => m.username).sort()).toEqual(['alice', 'carol']);
    expect(seen.find((d) => d.event.type === 'GROUP_DM_MEMBER_LEAVE')?.event).toMatchObject({ group_id: group.id, user_id: '2' });
    expect((await s.alice('GET', '/friends/v2?filter=all')).status).toBe(200);
    const messages = await s.alice('GET', '/servers/1/channels/7/messages');
    expect(messages.status).toBe(200);
    expect(JSON.stringify(messages.json)).not.toContain('"author_username":"bob"');
  });

  test("a server owner's deletion is refused and nothing goes", async () => {
    const { alice } = await signedInTrio();
    expect(await alice('DELETE', '/users/me', { password: 'quillnest-demo' })).toEqual({ status: 409, json: { error: 'Transfère ou supprime d’abord les serveurs dont tu es propriétaire' } });
    expect((await alice('GET', '/users/me')).json.username).toBe('alice');
    expect((await alice('GET', '/servers/1')).status).toBe(200);
  });
});
