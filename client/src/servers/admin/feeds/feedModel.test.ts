import { expect, test } from 'vitest';
import { canAddFeed, finderUrl, generateSecret, githubWebhookUrl, secretUsable } from './feedModel';

test.each([
  ['Hacker News', 'https://news.ycombinator.com/rss', true],
  ['  Blog  ', '  http://exemple.fr/feed  ', true],
  ['Archive', 'ftp://exemple.fr/feed.xml', false],
  ['Relatif', '/feed.xml', false],
  ['   ', 'https://exemple.fr/feed', false],
  ['Vide', '   ', false],
])('feed %j at %j can be added: %s', (name, url, ok) => {
  expect(canAddFeed(name, url)).toBe(ok);
});

test.each([
  ['x'.repeat(15), false],
  [` ${'x'.repeat(15)} `, false],
  ['x'.repeat(16), true],
  ['  mon secret partagé  ', true],
])('typed secret %j can be stored: %s', (secret, ok) => {
  expect(secretUsable(secret)).toBe(ok);
});

test('a generated secret is 24 random bytes as 48 lower-case hex characters', () => {
  expect(generateSecret((b) => b.fill(0xab))).toBe('ab'.repeat(24));
  // Leading zeros are kept, so the length never drops below 48.
  expect(generateSecret((b) => b.map((_, i) => i))).toBe(Array.from({ length: 24 }, (_, i) => i.toString(16).padStart(2, '0')).join(''));
  const a = generateSecret();
  const b = generateSecret();
  expect(a).toMatch(/^[0-9a-f]{48}$/);
  expect(b).toMatch(/^[0-9a-f]{48}$/);
  expect(a).not.toBe(b);
  expect(secretUsable(a)).toBe(true);
});

test('the GitHub URL carries the channel and the secret, encoded', () => {
  expect(githubWebhookUrl('https://chat.exemple.fr', '12', 'ab'.repeat(24))).toBe(`https://chat.exemple.fr/api/github-webhook/12?token=${'ab'.repeat(24)}`);
  expect(githubWebhookUrl('http://127.0.0.1:8787', '7', 'a&b=c secret #1')).toBe('http://127.0.0.1:8787/api/github-webhook/7?token=a%26b%3Dc%20secret%20%231');
});

test.each([
  ['', null],
  ['   ', null],
  ['https://flux.exemple.fr/trouver', 'https://flux.exemple.fr/trouver'],
  ['javascript:alert(1)', null],
  ['ftp://flux.exemple.fr', null],
])('finder address %j', (raw, url) => {
  expect(finderUrl(raw)).toBe(url);
});
