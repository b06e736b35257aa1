import { describe, expect, test } from 'vitest';
import WebSocket from 'ws';
import { ALICE, BOB, recordEvents, service, signedInTrio } from '../helpers.js';

describe('ICE configuration', () => {
  test('signed-in users get an empty server list; others are refused', async () => {
    const { alice, call } = await signedInTrio();
    expect(await alice('GET', '/voice/ice-config')).toEqual({ status: 200, json: { ice_servers: [] } });
    expect((await call('GET', '/api/voice/ice-config')).status).toBe(401);
  });
});

describe('voice settings of a channel', () => {
  test('limit, password and auto-create are saved; the password shows only as a marker, everywhere', async () => {
    const { alice, ctx } = await signedInTrio();
    const seen = recordEvents();
    const r = await alice('PATCH', '/servers/1/channels/10', { user_limit: 4, voice_password: '  secret ', is_auto_create: true, auto_create_name: ' Salon de {username} ' });
    expect(r.status).toBe(200);
    expect(r.json).toMatchObject({ user_limit: 4, voice_password_hash: 'set', is_auto_create: true, auto_create_name: 'Salon de {username}' });
    expect(ctx.state.community.channels.get('10')!.voice_password_hash).toMatch(/^[0-9a-f]+:[0-9a-f]+$/);
    const listed = (await alice('GET', '/servers/1')).json.channels.find((c: { id: string }) => c.id === '10');
    expect(listed.voice_password_hash).toBe('set');
    expect(JSON.stringify(seen)).not.toContain(ctx.state.community.channels.get('10')!.voice_password_hash!);
    const cleared = await alice('PATCH', '/servers/1/channels/10', { remove_voice_password: true, voice_password: 'autre', user_limit: 0 });
    expect(cleared.json).toMatchObject({ voice_password_hash: null, user_limit: null });
  });

  test.each([
    [{ user_limit: 100 }, "Limite d'utilisateurs invalide"],
    [{ user_limit: 3, is_auto_create: 'oui' }, 'Valeur auto-create invalide'],
    [{ name: '  ' }, 'Nom du canal requis'],
    [{ voice_password: 42 }, 'Mot de passe vocal invalide'],
  ])('refuses %j and changes nothing', async (body, error) => {
    const { alice, ctx } = await signedInTrio();
    const before = { ...ctx.state.community.channels.get('10')! };
    expect(await alice('PATCH', '/servers/1/channels/10', body)).toEqual({ status: 400, json: { error } });
    expect(ctx.state.community.channels.get('10')).toEqual(before);
  });

  test('needs MANAGE_CHANNELS', async () => {
    const { bob, dave } = await signedInTrio();
    expect((await bob('PATCH', '/servers/1/channels/10', { user_limit: 2 })).status).toBe(403);
    expect((await dave('PATCH', '/servers/1/channels/10', { user_limit: 2 })).status).toBe(404);
  });
});

describe('voice over the gateway', () => {
  async function started() {
    const s = await service();
    await s.app.listen({ port: 0, host: '127.0.0.1' });
    const port = (s.app.server.address() as { port: number }).port;
    const connect = async (who: { email: string; password: string }) => {
      const token = (await s.call('POST', '/api/auth/login', { body: who })).json.access_token as string;
      const ticket = (await s.call('POST', '/api/auth/ws-ticket', { token, body: {} })).json.ticket as string;
      const ws = new WebSocket(`ws://127.0.0.1:${port}/ws?ticket=${encodeURIComponent(ticket)}`);
      const frames: Record<string, unknown>[] = [];
      let wake: (() => void) | null = null;
      ws.on('message', (d) => {
        frames.push(JSON.parse(d.toString()));
        wake?.();
      });
      await new Promise((resolve) => ws.once('open', resolve));
      const next = async (type: string) => {
        for (;;) {
          const i = frames.findIndex((f) => f.type === type);
          if (i >= 0) return frames.splice(i, 1)[0]!;
          await new Promise<void>((resolve) => (wake = resolve));
        }
      };
      /** `frames` holds what arrived and was not taken by `next` */
      return { ws, next, frames, send: (m: unknown) => ws.send(JSON.stringify(m)) };
    };
    const snapshot = async () => (await s.call('GET', '/__test/voice')).json.channels as Record<string, unknown[]>;
    return { ...s, connect, snapshot };
  }

  test('join, relay a signal, and leave by closing the socket; a later connection is told who is there', async () => {
    const g = await started();
    const alice = await g.connect(ALICE);
    const bob = await g.connect(BOB);
    alice.send({ type: 'VOICE_JOIN', channel_id: '10' });
    await alice.next('VOICE_EXISTING_PEERS');
    bob.send({ type: 'VOICE_JOIN', channel_id: '10' });
    expect((await bob.next('VOICE_EXISTING_PEERS')).peers).toEqual([expect.objectContaining({ user_id: '1', username: 'alice' })]);
    expect(await alice.next('VOICE_USER_JOINED')).toMatchObject({ user_id: '1' });
    expect(await alice.next('VOICE_USER_JOINED')).toMatchObject({ user_id: '2', channel_id: '10' });
    bob.send({ type: 'VOICE_SIGNAL', to: '1', payload: { type: 'ice', data: { candidate: 'c' } } });
    expect(await alice.next('VOICE_SIGNAL')).toEqual({ type: 'VOICE_SIGNAL', from: '2', payload: { type: 'ice', data: { candidate: 'c' } } });

    const later = await g.connect(BOB);
    expect(((await later.next('VOICE_EXISTING_PEERS')).peers as { user_id: string }[]).map((p) => p.user_id)).toEqual(['1', '2']);
    later.ws.close();
    bob.ws.close();
    expect(await alice.next('VOICE_USER_LEFT')).toEqual({ type: 'VOICE_USER_LEFT', channel_id: '10', user_id: '2' });
    expect(Object.values(await g.snapshot()).flat()).toEqual([expect.objectContaining({ user_id: '1' })]);
    alice.ws.close();
  });
  /** Once `who` has its heartbeat answered, every frame the service sent it before is in. */
  const settled = async (who: Awaited<ReturnType<Awaited<ReturnType<typeof started>>['connect']>>) => {
    who.send({ type: 'HEARTBEAT' });
    await who.next('HEARTBEAT_ACK');
  };

  test.each([
    ['kicked', (g: Awaited<ReturnType<typeof started>>, token: string) => g.call('POST', '/api/servers/1/members/2/kick', { token })],
    ['banned', (g: Awaited<ReturnType<typeof started>>, token: string) => g.call('PUT', '/api/servers/1/bans/2', { token, body: {} })],
    [
      'denied CONNECT_VOICE in the channel',
      (g: Awaited<ReturnType<typeof started>>, token: string) => g.call('PUT', '/api/channels/10/permissions/2', { token, body: { target_type: 'member', allow: 0, deny: 2 ** 38 } }),
    ],
  ])('a member %s leaves voice at once, and his next signal is not relayed', async (_how, remove) => {
    const g = await started();
    const aliceToken = (await g.call('POST', '/api/auth/login', { body: ALICE })).json.access_token as string;
    const alice = await g.connect(ALICE);
    const bob = await g.connect(BOB);
    alice.send({ type: 'VOICE_JOIN', channel_id: '10' });
    await alice.next('VOICE_EXISTING_PEERS');
    bob.send({ type: 'VOICE_JOIN', channel_id: '10' });
    await bob.next('VOICE_EXISTING_PEERS');
    expect((await remove(g, aliceToken)).status).toBeLessThan(300);
    expect(await alice.next('VOICE_USER_LEFT')).toEqual({ type: 'VOICE_USER_LEFT', channel_id: '10', user_id: '2' });
    expect(Object.values(await g.snapshot()).flat()).toEqual([expect.objectContaining({ user_id: '1' })]);
    bob.send({ type: 'VOICE_SIGNAL', to: '1', payload: { type: 'offer', data: { type: 'offer', sdp: 'v=0' } } });
    bob.send({ type: 'HAND_RAISE', channel_id: '10', raised: true });
    await settled(bob);
    await settled(alice);
    expect(alice.frames.filter((f) => f.type === 'VOICE_SIGNAL' || f.type === 'HAND_RAISE')).toEqual([]);
    alice.ws.close();
    bob.ws.close();
  });
  test.each([
    ['bob calls alice, who blocked him', 'alice'],
    ['alice calls bob, whom she blocked', 'bob'],
  ])('a call between a blocked pair is refused as their messages are: %s', async (_what, caller) => {
    const g = await started();
    const aliceToken = (await g.call('POST', '/api/auth/login', { body: ALICE })).json.access_token as string;
    expect((await g.call('POST', '/api/friends/block/2', { token: aliceToken, body: {} })).status).toBeLessThan(300);
    const alice = await g.connect(ALICE);
    const bob = await g.connect(BOB);
    const dm = [...g.ctx.state.dms.byId.values()].find((d) => d.user_ids.includes('1') && d.user_ids.includes('2'))!;
    const [from, to] = caller === 'alice' ? [alice, bob] : [bob, alice];
    from.send({ type: 'DM_CALL_INIT', to: caller === 'alice' ? '2' : '1', dm_id: dm.id, call_type: 'voice' });
    expect(await from.next('DM_CALL_ERROR')).toEqual({ type: 'DM_CALL_ERROR', dm_id: dm.id, reason: 'blocked' });
    await settled(to);
    expect(to.frames.filter((f) => f.type === 'DM_CALL_INCOMING')).toEqual([]);
    expect((await g.call('GET', '/api/friends/calls', { token: aliceToken })).json).toEqual([]);
    alice.ws.close();
    bob.ws.close();
  });
});
