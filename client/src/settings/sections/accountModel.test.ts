import { describe, expect, test } from 'vitest';
import {
  BAD_PROFILE_URL,
  browserBadge,
  canDeleteAccount,
  isPhoneDevice,
  loginLabel,
  loginMark,
  profileLink,
  sessionLabel,
  twoFactorDigits,
} from './accountModel';

const CHROME_LINUX = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 Safari/537.36';
const EDGE_WIN = `Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 Safari/537.36 Edg/131.0.2903.86`;
const EDGE_LEGACY = 'Mozilla/5.0 (Windows NT 10.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/52.0 Safari/537.36 Edge/16.16299';
const FIREFOX_ANDROID = 'Mozilla/5.0 (Android 14; Mobile; rv:133.0) Gecko/133.0 Firefox/133.0';
const SAFARI_IPHONE = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.5 Mobile/15E148 Safari/604.1';
const IPAD_CHROME = 'Mozilla/5.0 (iPad; CPU OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) CriOS/131.0 Safari/604.1';
const HOST = 'Quillnest/3.18.0 (Desktop)';

describe('a session row', () => {
  test.each([
    // device, label, phone mark, badge
    [CHROME_LINUX, CHROME_LINUX, false, 'Chrome'],
    [EDGE_WIN, EDGE_WIN, false, 'Edge'],
    [EDGE_LEGACY, EDGE_LEGACY, false, 'Edge'],
    [FIREFOX_ANDROID, FIREFOX_ANDROID, true, 'Firefox'],
    [SAFARI_IPHONE, SAFARI_IPHONE, true, 'Safari'],
    // "ios" inside CriOS marks the phone; the badge falls to Safari, the only name it carries
    [IPAD_CHROME, IPAD_CHROME, true, 'Safari'],
    [HOST, 'Application Quillnest', false, null],
    ['curl/8.5.0', 'curl/8.5.0', false, null],
    [null, 'Appareil inconnu', false, null],
    ['   ', 'Appareil inconnu', false, null],
  ] as const)('%s', (device, label, phone, badge) => {
    expect(sessionLabel(device)).toBe(label);
    expect(isPhoneDevice(device)).toBe(phone);
    expect(browserBadge(device)).toBe(badge);
  });
});

describe('a login-history entry', () => {
  const long = 'SomeAgentWithoutParentheses/1.0 and a very long tail that goes on and on';
  test.each([
    [undefined, 'Appareil inconnu', 'globe'],
    ['', 'Appareil inconnu', 'globe'],
    [HOST, 'Application Quillnest', 'monitor'],
    // the host marker wins over the parenthesis rule, which would say "Desktop"
    [`${HOST} extra (Desktop; x)`, 'Application Quillnest', 'monitor'],
    [CHROME_LINUX, 'X11', 'monitor'],
    [FIREFOX_ANDROID, 'Android 14', 'phone'],
    [SAFARI_IPHONE, 'iPhone', 'phone'],
    ['Agent ( ; rest)', 'Agent ( ; rest)', 'monitor'],
    [long, long.slice(0, 50), 'monitor'],
    ['😀'.repeat(60), '😀'.repeat(50), 'monitor'],
  ])('%s', (device, label, mark) => {
    expect(loginLabel(device)).toBe(label);
    expect(loginMark(device)).toBe(mark);
  });
});

test.each([
  ['12a3 4-56', '123456'],
  ['1234567890', '123456'],
  ['abc', ''],
  ['１２３', ''],
  ['12345', '12345'],
])('the two-factor field keeps the digits of %j: %j', (typed, kept) => {
  expect(twoFactorDigits(typed)).toBe(kept);
});

test.each([
  ['alice', 'alice', 'longpass', true],
  ['alice', 'alice', 'sevench', false],
  ['Alice', 'alice', 'longpass', false],
  ['alice ', 'alice', 'longpass', false],
  ['', 'alice', 'longpass', false],
])('deleting with name %j for %j and password %j: %s', (typed, name, password, allowed) => {
  expect(canDeleteAccount(typed, name, password)).toBe(allowed);
});

describe('the profile link sent with a connected account', () => {
  test.each([
    ['github', '@octo', '', { ok: true, url: 'https://github.com/octo' }],
    ['github', ' //@octo ', '', { ok: true, url: 'https://github.com/octo' }],
    ['github', 'a b?c#d', '', { ok: true, url: 'https://github.com/a%20b%3Fc%23d' }],
    ['twitch', 'streamer', '', { ok: true, url: 'https://www.twitch.tv/streamer' }],
    ['reddit', 'u/name', '', { ok: true, url: 'https://www.reddit.com/user/name' }],
    ['reddit', '/u/name', '', { ok: true, url: 'https://www.reddit.com/user/name' }],
    ['steam', 'gaben', '', { ok: true, url: null }],
    ['github', '@', '', { ok: true, url: null }],
    ['steam', 'gaben', '  https://steamcommunity.com/id/gaben ', { ok: true, url: 'https://steamcommunity.com/id/gaben' }],
    ['github', 'octo', 'http://example.org/me', { ok: true, url: 'http://example.org/me' }],
    ['github', 'octo', 'javascript:alert(1)', { ok: false, error: BAD_PROFILE_URL }],
    ['github', 'octo', ' JavaScript:alert(1)', { ok: false, error: BAD_PROFILE_URL }],
    ['linkedin', 'me', 'data:text/html,<b>x</b>', { ok: false, error: BAD_PROFILE_URL }],
    ['linkedin', 'me', 'linkedin.com/in/me', { ok: false, error: BAD_PROFILE_URL }],
  ])('%s %j with %j', (platform, name, url, expected) => {
    expect(profileLink(platform, name, url)).toEqual(expected);
  });
});
