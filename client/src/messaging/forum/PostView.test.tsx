import { expect, test } from 'vitest';
import { enterDesktopHost } from '../../test/msw';
import { postLink } from './PostView';

// In the host the page's own origin is the app's scheme, which opens for nobody else.
test.each([
  [true, __SERVICE_ORIGIN__],
  [false, window.location.origin],
])('a shared post’s address (desktop host: %s) is on %s', (host, origin) => {
  if (host) enterDesktopHost();
  expect(postLink('1', '7', 'p9')).toBe(`${origin}/servers/1/channels/7?post=p9`);
});
