import { describe, expect, test } from 'vitest';
import { recordEvents, signedInTrio } from '../helpers.js';

/** Gateway events delivered to users, as [type, recipients]. */
const sentTo = (seen: ReturnType<typeof recordEvents>) =>
  seen.flatMap((d) => (d.to === 'users' && d.event.type.startsWith('FRIEND_') ? [[d.event.type, [...d.userIds].sort()]] : []));

describe('demo friendships', () => {
  test('alice and bob are friends, carol waits for alice, bob and carol are strangers', async () => {
    const { alice, bob } = await signedInTrio();
    const mine = (await alice('GET', '/friends/v2?filter=all')).json.friends;
    expect(mine).toEqual(
      expect.arrayContaining([
        expect.objectContaining({ friend_id: '2', username: 'bob', status: 'accepted', discriminator: expect.stringMatching(/^\d{4}$/) }),
        expect.objectContaining({ friend_id: '3', username: 'carol', status: 'pending', direction: 'received' }),
      ]),
    );
    expect(mine).toHaveLength(2);
    expect((await bob('GET', '/friends/v2?filter=all')).json.friends.map((f: any) => f.username)).toEqual(['alice']);
    expect((await bob('GET', '/users/3/profile')).json.relationship).toBe('none');
    expect((await alice('GET', '/users/3/profile')).json.relationship).toBe('pending_received');
  });
});

describe('requests', () => {
  test('only the receiver answers, only the sender cancels; strangers see a missing request', async () => {
    const { alice, bob, dave, daveId } = await signedInTrio();
    const seen = recordEvents();
    const sent = await dave('POST', '/friends', { user_id: '1' });
    expect(sent).toMatchObject({ status: 201, json: { relationship: 'pending_sent' } });
    const id = sent.json.id;
    expect(await dave('POST', `/friends/${id}/accept`)).toMatchObject({ status: 403, json: { error: expect.any(String) } });
    expect((await dave('POST', `/friends/${id}/decline`)).status).toBe(403);
    expect((await alice('DELETE', `/friends/${id}/cancel`)).status).toBe(403);
    expect((await bob('POST', `/friends/${id}/accept`)).status).toBe(404);
    expect((await alice('GET', `/users/${daveId}/profile`)).json.relationship).toBe('pending_received');
    expect((await alice('POST', `/friends/${id}/accept`)).status).toBe(200);
    expect((await alice('POST', `/friends/${id}/accept`)).status).toBe(404);
    expect((await dave('GET', '/users/1/profile')).json.relationship).toBe('friend');
    expect(sentTo(seen)).toEqual([
      ['FRIEND_REQUEST', ['1']],
      ['FRIEND_ACCEPTED', [daveId]],
    ]);    // Both toasts name the other side from the session.
    expect(seen.map((d) => [d.event.type, d.event.from_username])).toEqual([
      ['FRIEND_REQUEST', 'dave'],
      ['FRIEND_ACCEPTED', 'alice'],
    ]);
  });

  test('decline, cancel, remove and block tell both sides', async () => {
    const { alice, bob, dave, daveId } = await signedInTrio();
    const declined = (await dave('POST', '/friends', { user_id: '2' })).json.id;
    const cancelled = (await alice('POST', '/friends', { user_id: daveId })).json.id;
    const seen = recordEvents();
    expect((await bob('POST', `/friends/${declined}/decline`)).status).toBe(200);
    expect((await alice('DELETE', `/friends/${cancelled}/cancel`)).status).toBe(200);
    expect((await alice('DELETE', '/friends/2')).status).toBe(200);
    expect((await alice('DELETE', '/friends/2')).status).toBe(404);
    expect((await alice('POST', '/friends/block/3')).status).toBe(200);
    expect(sentTo(seen)).toEqual([
      ['FRIEND_REMOVED', ['2', daveId].sort()],
      ['FRIEND_REMOVED', ['1', daveId].sort()],
      ['FRIEND_REMOVED', ['1', '2']],
      ['FRIEND_REMOVED', ['1', '3']],
    ]);
    expect((await alice('GET', '/friends/v2?filter=all')).json.friends).toEqual([]);
  });

  test('a request by tag needs the exact name and number; one crossing a pending request accepts it', async () => {
    const { alice, dave, daveId, ctx } = await signedInTrio();
    const tag = `dave#${ctx.state.users.byId.get(daveId)!.discriminator}`;
    expect(await alice('POST', '/friends/by-name', { name: 'dave' })).toMatchObject({ status: 400, json: { error: expect.any(String) } });
    expect((await alice('POST', '/friends/by-name', { name: 'dave#0000' })).json).toEqual({ error: 'Utilisateur introuvable' });
    expect((await alice('POST', '/friends/by-name', { name: tag.toUpperCase() })).status).toBe(201);
    expect((await alice('POST', '/friends/by-name', { name: tag })).status).toBe(409);
    expect((await dave('POST', '/friends', { user_id: '1' })).json.relationship).toBe('friend');
  });

  test('the receiver’s setting decides who may ask; a request already crossing still accepts', async () => {
    const { alice, bob, dave, daveId } = await signedInTrio();
    await alice('DELETE', '/friends/2');
    const carolRequest = (await alice('GET', '/friends/v2?filter=pending')).json.friends[0];
    await alice('POST', `/friends/${carolRequest.id}/accept`);
    // alice: friends with carol only
    expect((await bob('PUT', '/user/settings', { friend_request_from: 'friends_of_friends' })).status).toBe(200);
    expect((await dave('POST', '/friends', { user_id: '2' })).status).toBe(403);
    expect((await alice('POST', '/friends', { user_id: '2' })).status).toBe(403);
    expect((await bob('POST', '/friends', { user_id: daveId })).status).toBe(201);
    expect((await bob('PUT', '/user/settings', { friend_request_from: 'nobody' })).status).toBe(200);
    expect((await dave('POST', '/friends', { user_id: '2' })).json.relationship).toBe('friend');
    expect((await alice('POST', '/friends', { user_id: '2' })).json).toEqual({ error: 'Cet utilisateur n’accepte pas de demandes d’ami' });
    expect((await dave('PUT', '/user/settings', { friend_request_from: 'friends_of_friends' })).status).toBe(200);
    expect((await alice('POST', '/friends', { user_id: daveId })).status).toBe(403);
    // once bob, dave's friend, is alice's friend again, alice may ask dave
    expect((await bob('POST', '/friends', { user_id: '1' })).status).toBe(201);
    expect((await alice('POST', '/friends', { user_id: '2' })).json.relationship).toBe('friend');
    expect((await alice('POST', '/friends', { user_id: daveId })).status).toBe(201);
  });
});

describe('blocks', () => {
  test('a blocked pair can neither ask nor open nor write, whichever side blocked; unblocking lifts it', async () => {
    const { alice, bob, dave, daveId } = await signedInTrio();
    const dm = (await alice('POST', '/dms/2')).json.dm_id;
    expect((await bob('POST', '/friends/block/1')).status).toBe(200);
    expect((await bob('GET', '/friends/blocked')).json).toEqual([expect.objectContaining({ id: '1', username: 'alice' })]);
    expect((await alice('GET', '/users/2/profile')).json.relationship).toBe('none');
    expect((await bob('GET', '/users/1/profile')).json.relationship).toBe('blocked');
    for (const [who, call] of [
      ['blocked', () => alice('POST', '/friends', { user_id: '2' })],
      ['blocker', () => bob('POST', '/friends', { user_id: '1' })],
      ['open', () => alice('POST', '/dms/2')],
      ['write', () => alice('POST', `/dms/${dm}/messages`, { content: 'coucou' })],
      ['write back', () => bob('POST', `/dms/${dm}/messages`, { content: 'non' })],
    ] as const) {
      const r = await call();
      expect([who, r.status, typeof r.json.error]).toEqual([who, 403, 'string']);
    }
    // others are not affected
    expect((await dave('POST', '/friends', { user_id: '2' })).status).toBe(201);
    expect((await bob('DELETE', `/friends/block/${daveId}`)).status).toBe(404);
    expect((await bob('DELETE', '/friends/block/1')).status).toBe(200);
    expect((await alice('POST', `/dms/${dm}/messages`, { content: 'ça repart' })).status).toBe(201);
  });
});

describe('invitation links', () => {
  test('a link is 128 random bits, readable signed out, lasts seven days and makes friends', async () => {
    const { alice, dave, daveId, call, ctx } = await signedInTrio();
    const made = (await alice('POST', '/friends/invite')).json;
    expect(made.url).toMatch(new RegExp(`/friend-invite/${made.code}$`));
    expect(Buffer.from(made.code, 'base64url')).toHaveLength(16);
    expect(Date.parse(made.expires_at) - Date.now()).toBeGreaterThan(7 * 86_400_000 - 60_000);
    expect((await alice('POST', '/friends/invite')).json.code).not.toBe(made.code);

    const read = await call('GET', `/api/friend-invite/${made.code}`);
    expect(read).toMatchObject({ status: 200, json: { user: { id: '1', username: 'alice', discriminator: expect.any(String), status: expect.any(String) } } });
    expect((await call('POST', `/api/friend-invite/${made.code}/accept`)).status).toBe(401);
    expect((await alice('POST', `/friend-invite/${made.code}/accept`)).status).toBe(400);

    const seen = recordEvents();
    expect((await dave('POST', `/friend-invite/${made.code}/accept`)).json).toMatchObject({ user: { username: 'alice' } });
    expect(sentTo(seen)).toEqual([['FRIEND_ACCEPTED', ['1']]]);
    expect((await alice('GET', `/users/${daveId}/profile`)).json.relationship).toBe('friend');

    ctx.state.friends.invitations.get(made.code)!.expires_at = Date.now() - 1;
    expect(await call('GET', `/api/friend-invite/${made.code}`)).toMatchObject({ status: 404, json: { error: 'Invitation invalide ou expirée' } });
    expect((await call('GET', '/api/friend-invite/nimportequoi')).status).toBe(404);
  });
});

describe('suggestions, bulk invitations and calls', () => {
  test('suggestions leave out friends, requests and blocks and count what is shared', async () => {
    const { bob, alice } = await signedInTrio();
    expect((await bob('GET', '/friends/suggestions')).json).toEqual([
      { id: '3', username: 'carol', discriminator: expect.any(String), avatar: null, mutual_friends: 0, mutual_servers: 1 },
    ]);
    expect((await alice('GET', '/friends/suggestions')).json).toEqual([]);
  });

  test('a bulk invitation sends what it can and says what it could not', async () => {
    const { alice } = await signedInTrio();
    const r = await alice('POST', '/friends/invite-bulk', { emails: ['x@example.org'], usernames: ['bob', 'Dave', 'personne', 'alice'] });
    expect(r.json).toEqual({ sent: 1, already_friends: 1, not_found: ['personne', 'alice'] });
    expect((await alice('POST', '/friends/invite-bulk', { usernames: 'bob' })).status).toBe(400);
    expect((await alice('POST', '/friends/invite-bulk', { usernames: Array.from({ length: 51 }, (_, i) => `u${i}`) })).status).toBe(400);
  });

  test('the call log seeded through the control API reads from each side, newest first', async () => {
    const { alice, bob, call, daveId } = await signedInTrio();
    const seeded = await call('POST', '/__test/seed/calls', {
      body: {
        calls: [
          { caller_id: '1', callee_id: '2', status: 'ended', duration_s: 75, started_at: '2026-01-01T10:00:00Z' },
          { caller_id: '2', callee_id: '1', status: 'missed', call_type: 'video', started_at: '2026-01-02T10:00:00Z' },
          { caller_id: '1', callee_id: daveId, status: 'declined', started_at: '2026-01-03T10:00:00Z' },
        ],
      },
    });
    expect(seeded.status).toBe(200);
    const dm = (await alice('GET', '/dms')).json[0].id;
    expect((await bob('GET', '/friends/calls')).json).toEqual([
      expect.objectContaining({ dm_id: dm, status: 'missed', direction: 'outgoing', call_type: 'video', duration_s: null, other_user: expect.objectContaining({ username: 'alice' }) }),
      expect.objectContaining({ dm_id: dm, status: 'ended', direction: 'incoming', call_type: 'voice', duration_s: 75 }),
    ]);
    expect((await alice('GET', '/friends/calls')).json.map((c: any) => [c.other_user.username, c.dm_id])).toEqual([
      ['dave', null],
      ['bob', dm],
      ['bob', dm],
    ]);
    expect((await call('POST', '/__test/seed/calls', { body: { calls: [{ caller_id: '1', callee_id: '1' }] } })).status).toBe(400);
  });
});
