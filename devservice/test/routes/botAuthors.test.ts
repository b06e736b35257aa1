import { describe, expect, test } from 'vitest';
import { service, signedInTrio } from '../helpers.js';

describe('the accounts bots, webhooks and feeds post with', () => {
  test.each(['mallory@bots.invalid', 'mallory@BOTS.invalid', 'webhook-42@bots.invalid', 'x@sub.bots.invalid', 'x@bots.invalid.', 'x@example.invalid'])(
    'registration refuses the reserved address %s',
    async (email) => {
      const { call } = await service();
      const r = await call('POST', '/api/auth/register', { body: { username: 'mallory', email, password: 'longenough' } });
      expect(r).toMatchObject({ status: 400, json: { error: 'Adresse email réservée' } });
    },
  );

  test('an account holding the address a webhook or feed once used does not become their author', async () => {
    const s = await signedInTrio();
    const webhook = (await s.alice('POST', '/servers/1/webhooks', { name: 'Déploiements', channel_id: '7' })).json;
    const feed = (await s.alice('POST', '/servers/1/channels/7/feeds', { name: 'Actus', feed_url: 'https://example.org/rss' })).json;
    await s.alice('PUT', '/servers/1/channels/7/github-webhook-token', { token: 'un-secret-assez-long' });
    // accounts squatting the addresses the service used to look its authors up by (the control API skips registration)
    const squatters = ['feeds', 'github', `webhook-${webhook.id}`].map((local) => ({ username: `squat-${local}`, email: `${local}@bots.invalid`, password: 'longenough' }));
    const seeded = (await s.call('POST', '/__test/seed/users', { body: { users: squatters } })).json.users as { id: string }[];
    const squatterIds = seeded.map((u) => u.id);

    const posted = [
      (await s.call('POST', `/api/webhook/${webhook.id}/${webhook.token}`, { body: { content: 'Déploiement fini' } })).json,
      (await s.call('POST', '/__test/feeds/poll', { body: { feed_id: feed.id } })).json.message,
      (
        await s.app.inject({
          method: 'POST',
          url: '/api/github-webhook/7?token=un-secret-assez-long',
          payload: { ref: 'refs/heads/main', commits: [] },
          headers: { 'x-github-event': 'push' },
        })
      ).json(),
    ];
    const messageIds = [posted[0].id, posted[1].id, posted[2].message_id] as string[];
    const authors = messageIds.map((id) => s.ctx.state.chat.byId.get(id)!.author_id);
    for (const a of authors) expect(squatterIds).not.toContain(a);
    // and each keeps posting with the account it started with
    await s.call('POST', `/api/webhook/${webhook.id}/${webhook.token}`, { body: { content: 'encore' } });
    const again = [...s.ctx.state.chat.byId.values()].at(-1)!;
    expect(again.author_id).toBe(authors[0]);
  });
});
