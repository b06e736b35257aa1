// Threads and forum posts inside the real desktop host, against the local service.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { APP_ORIGIN, DEMO_PASSWORD, SERVICE_ORIGIN, desktopSuite, mail, signIn } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const { withHost } = desktopSuite();

async function bobToken() {
  const login = await fetch(`${SERVICE_ORIGIN}/api/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: mail('bob'), password: DEMO_PASSWORD }),
  }).then((r) => r.json());
  assert.ok(login.access_token, 'bob signed in');
  return login.access_token;
}

test('a video uploaded into a forum post loads its metadata inside the host', async () => {
  await withHost(async (host) => {
    // withHost resets the service first: the post is made after that
    const token = await bobToken();
    const form = new FormData();
    // 64×48 VP8, ten frames
    form.append('file', new Blob([await readFile(new URL('./media/tiny-vp8.webm', import.meta.url))], { type: 'video/webm' }), 'clip.webm');
    const up = await fetch(`${SERVICE_ORIGIN}/api/servers/1/channels/9/forum-uploads`, { method: 'POST', headers: { authorization: `Bearer ${token}` }, body: form });
    assert.equal(up.status, 201);
    const { url } = await up.json();
    assert.match(url, /^\/uploads\/[\w-]+\.webm$/);
    const post = await fetch(`${SERVICE_ORIGIN}/api/servers/1/channels/9/posts`, {
      method: 'POST',
      headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
      body: JSON.stringify({ title: 'Une courte vidéo', content: `Regardez :\n${url}`, tags: [] }),
    }).then((r) => r.json());
    await signIn(host, 'alice');
    await host.navigate(`${APP_ORIGIN}/servers/1/channels/9?post=${post.id}`);
    const state = await waitFor(
      () =>
        host.exec(`
          const v = document.querySelector('video.qn-inline-video');
          return v && v.readyState >= 1 ? { w: v.videoWidth, h: v.videoHeight, error: v.error && v.error.code } : null;`),
      { timeout: 30000, what: 'the video metadata' },
    );
    assert.deepEqual(state, { w: 64, h: 48, error: null });
  });
});
