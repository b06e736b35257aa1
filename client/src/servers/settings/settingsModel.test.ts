import { describe, expect, test } from 'vitest';
import {
  bannerTooBig,
  boostProgress,
  canDeleteServer,
  channelBody,
  colorNumber,
  colorText,
  generalBody,
  generalFormOf,
  inviteRemaining,
  inviteSummary,
  sanitizeTagName,
  sanitizeVanity,
  setOverride,
  usesLabel,
  verificationBody,
  type ChannelForm,
} from './settingsModel';

describe('sanitisers', () => {
  test.each([
    ['Mon Serveur!', 'monserveur'],
    ['le-café_2', 'le-caf2'],
    ['x'.repeat(40), 'x'.repeat(30)],
  ])('vanity %j → %j', (typed, kept) => expect(sanitizeVanity(typed)).toBe(kept));

  test.each([
    ['alpha team squad nine', 'ALPHATEAMSQUADNI'],
    ['mod_2 ', 'MOD_2'],
    ['é!', ''],
  ])('tag %j → %j', (typed, kept) => expect(sanitizeTagName(typed)).toBe(kept));
});

test.each([
  ['Quillnest Café', true],
  ['quillnest café', false],
  ['Quillnest Café ', false],
  ['Quillnest  Café', false],
  ['', false],
])('delete button with %j typed: %s', (typed, enabled) => expect(canDeleteServer(typed, 'Quillnest Café')).toBe(enabled));

test.each([
  [2097152, false],
  [2097153, true],
])('banner of %i bytes refused: %s', (size, refused) => expect(bannerTooBig(size)).toBe(refused));

describe('request bodies', () => {
  test('general save: empty fields become null, the vanity is trimmed, the delay defaults to 300 s', () => {
    const form = generalFormOf({ name: 'Café', description: null, afk_timeout_minutes: null, vanity_url: null });
    expect(form.afk_timeout).toBe(300);
    expect(form.content_filter).toBe('none');
    expect(generalBody({ ...form, vanity_url: '  ' })).toEqual({
      name: 'Café',
      description: '',
      is_public: false,
      welcome_message: null,
      banner: null,
      system_channel_id: null,
      afk_channel_id: null,
      afk_timeout: 300,
      rules_channel_id: null,
      vanity_url: null,
      content_filter: 'none',
      server_category: null,
    });
    expect(verificationBody(true, '')).toEqual({ verification_enabled: true, verification_rules: null });
  });

  const base: ChannelForm = {
    name: '',
    is_nsfw: false,
    topic: '',
    slowmode_delay: 0,
    user_limit: 0,
    bitrate: 64000,
    remove_password: true,
    new_password: 'nouveau',
    is_auto_create: false,
    auto_create_name: ' ',
    default_sort: 'latest_activity',
    require_tag: true,
  };
  test.each([
    ['text', { is_nsfw: false, topic: null, slowmode_delay: 0 }],
    ['forum', { is_nsfw: false, topic: null, slowmode_delay: 0, default_sort: 'latest_activity', require_tag: true }],
    // the removal wins over a typed password
    ['voice', { is_nsfw: false, user_limit: null, remove_voice_password: true, is_auto_create: false, auto_create_name: null, bitrate: 64000 }],
  ] as const)('channel save of a %s channel with an empty name', (type, body) => expect(channelBody(type, base)).toEqual(body));
});

test.each([
  [0, 0, 0, '0/2 pour Niveau 1'],
  [1, 0, 50, '1/2 pour Niveau 1'],
  [2, 1, 2 / 7 * 100, '2/7 pour Niveau 2'],
  [13, 2, 13 / 14 * 100, '13/14 pour Niveau 3'],
])('%i boosts: level %i, bar %f', (count, level, percent, line) => {
  expect(boostProgress(count)).toEqual({ level, next: { level: level + 1, threshold: [2, 7, 14][level], percent, line } });
});
test('level 3 has no bar', () => expect(boostProgress(20)).toEqual({ level: 3, next: null }));

describe('invites', () => {
  const now = Date.parse('2026-12-15T12:00:00Z');
  const at = (ms: number) => new Date(now + ms).toISOString();
  test.each([
    [null, 'Jamais'],
    [at(-1000), 'Expiré'],
    [at(59 * 60_000 + 30_000), '60 min'],
    [at(60_000), '1 min'],
    [at(23 * 3_600_000 + 10 * 60_000), '24h'],
    [at(24 * 3_600_000 + 1), '2j'],
  ])('remaining for %s: %s', (expires, label) => expect(inviteRemaining(expires, now)).toBe(label));

  test('uses and summary', () => {
    expect(usesLabel(0, null)).toBe('0/∞ util.');
    expect(usesLabel(1, 1)).toBe('1/1 util.');
    expect(inviteSummary(null, null)).toBe('Pas d’expiration · Utilisations illimitées');
    expect(inviteSummary(168, 1)).toBe('Expire dans 7 jours · Max 1 utilisation');
    expect(inviteSummary(0.5, 5)).toBe('Expire dans 30 minutes · Max 5 utilisations');
  });
});

test.each([
  [null, '#000000'],
  [0, '#000000'],
  [4095, '#000fff'],
  [0x7289da, '#7289da'],
])('colour %s shows as %s', (n, text) => expect(colorText(n)).toBe(text));
test.each([
  ['#fff', 4095],
  ['#7289da', 0x7289da],
  ['#zz0000', null],
  ['', null],
])('colour text %j saves %s', (text, n) => expect(colorNumber(text)).toBe(n));

test('overrides: SPEAK allowed and SEND_MESSAGES denied, then SPEAK inherited, leave the other set alone', () => {
  let o = { allow: 0n, deny: 0n };
  o = setOverride(o, 39, 'allow');
  o = setOverride(o, 20, 'deny');
  expect([Number(o.allow), Number(o.deny)]).toEqual([549755813888, 1048576]);
  o = setOverride(o, 39, 'inherit');
  expect([Number(o.allow), Number(o.deny)]).toEqual([0, 1048576]);
  // switching one side clears the other: never in both
  o = setOverride({ allow: (1n << 52n) | (1n << 38n), deny: 0n }, 38, 'deny');
  expect(o).toEqual({ allow: 1n << 52n, deny: 1n << 38n });
});
