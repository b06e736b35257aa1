import { beforeEach, describe, expect, test, vi } from 'vitest';
import { channelMessageOutcome, directMessageOutcome, flushToast, type Situation } from './notify';
import { mentionsUser, simplifyNotificationText } from './notificationText';
import { CUE_TAIL_MS, playCue } from './sounds';

const me = { id: '1', username: 'ann' };
const situation = (over: Partial<Situation> = {}): Situation => ({
  me,
  focusMode: false,
  hasFocus: false,
  permitted: true,
  path: '/friends',
  ...over,
});
const msg = (over: Record<string, unknown> = {}) => ({
  id: 'm9',
  channel_id: 'c2',
  author_id: '7',
  author_username: 'bob',
  content: 'salut',
  ...over,
});
const unmuted = { channel: false, server: false };

describe('notification text', () => {
  test.each([
    ['avant ```js\nx = 1\n``` après', 'avant [code] après'],
    ['a `b` **c** __d__ *e* ~~f~~', 'a b c d e f'],
    ['*pas\nfermé*', '*pas\nfermé*'],
    ['## Titre\n> cité\n>collé', 'Titre\ncité\ncollé'],
    ['#### quatre', '#### quatre'],
    ['[doc](https://ex.org/x) et [x](ftp://y)', 'doc et [x](ftp://y)'],
  ])('%j', (input, output) => {
    expect(simplifyNotificationText(input)).toBe(output);
  });

  test.each([
    ['hello @ann', true],
    ['@ann, tu viens ?', true],
    ['@ann2 non', false],
    ['@ann_b non', false],
    ['@Ann non', false],
    ['@ann2 puis @ann!', true],
  ])('mention of ann in %j: %s', (content, expected) => {
    expect(mentionsUser(content, 'ann')).toBe(expected);
  });
});

describe('channel messages', () => {
  test.each<[string, Record<string, unknown>, Partial<Situation>, typeof unmuted, object]>([
    ['my own message', msg({ author_id: '1', content: '@ann' }), {}, unmuted, {}],
    ['focus mode', msg({ content: '@ann' }), { focusMode: true }, unmuted, {}],
    ['muted channel', msg({ content: '@ann' }), {}, { channel: true, server: false }, {}],
    ['muted server', msg({ content: '@ann' }), {}, { channel: false, server: true }, {}],
    ['plain, window focused', msg(), { hasFocus: true }, unmuted, {}],
    ['plain, window unfocused', msg(), {}, unmuted, { sound: 'message' }],
    [
      'mention, unfocused, permitted',
      msg({ content: 'hé **@ann** regarde' }),
      {},
      unmuted,
      { sound: 'mention', invalidateMentions: true, system: { title: 'bob', body: 'hé @ann regarde', path: '/servers/s1/channels/c2?highlight=m9' } },
    ],
    [
      'broadcast, unfocused, not permitted: queued',
      msg({ content: '@here réunion', author_username: '' }),
      { permitted: false },
      unmuted,
      { sound: 'mention', invalidateMentions: true, queue: { title: 'Mention', body: '🔔 @here réunion', path: '/servers/s1/channels/c2?highlight=m9' } },
    ],
    [
      'reply only, focused elsewhere: toast with the reply mark',
      msg({ reply_to: 'm1', reply_to_username: 'ann', content: 'oui' }),
      { hasFocus: true },
      unmuted,
      { sound: 'mention', invalidateMentions: true, toast: { text: '↩️ bob: oui', duration: 5000, maxWidth: 360, path: '/servers/s1/channels/c2?highlight=m9' } },
    ],
    ['mention in the channel on screen', msg({ content: '@ann' }), { hasFocus: true, path: '/servers/s1/channels/c2' }, unmuted, { sound: 'mention', invalidateMentions: true }],
  ])('%s', (_name, message, s, muted, expected) => {
    expect(channelMessageOutcome(message, 's1', situation(s), muted)).toEqual(expected);
  });

  test.each<[string, Partial<Situation>, object]>([
    ['permitted: still shown, with nowhere to go', {}, { system: { title: 'bob', body: '@ann regarde', path: null } }],
    ['not permitted: nothing to queue without a server', { permitted: false }, {}],
  ])('a mention without a server id while unfocused, %s', (_name, s, expected) => {
    expect(channelMessageOutcome(msg({ content: '@ann regarde' }), undefined, situation(s), unmuted)).toEqual({
      sound: 'mention',
      invalidateMentions: true,
      ...expected,
    });
  });

  test('toast text is cut to 60 characters and defaults the author', () => {
    const out = channelMessageOutcome(msg({ content: '@ann ' + 'x'.repeat(100), author_username: undefined }), 's1', situation({ hasFocus: true }), unmuted);
    expect(out.toast?.text).toBe(`🔔 Quelqu'un: @ann ${'x'.repeat(55)}`);
  });
});

describe('direct and group messages', () => {
  test.each<[string, 'dm' | 'group', Record<string, unknown>, Partial<Situation>, boolean, object]>([
    ['muted conversation', 'dm', { content: 'yo' }, {}, true, {}],
    [
      'dm focused',
      'dm',
      { content: 'salut **toi**', sender_username: 'bob' },
      { hasFocus: true },
      false,
      { sound: 'message', toast: { text: 'bob: salut **toi**', duration: 4000, maxWidth: 320, path: '/dms/d1' } },
    ],
    [
      'dm attachment only, unfocused, not permitted',
      'dm',
      { content: '' },
      { permitted: false, focusMode: true },
      false,
      { queue: { title: 'Message privé', body: '📎 Pièce jointe', path: '/dms/d1' } },
    ],
    [
      'group mention focused',
      'group',
      { content: '@everyone **go**', sender_username: 'carol' },
      { hasFocus: true },
      false,
      { sound: 'mention', toast: { text: 'carol: @everyone go', duration: 7000, maxWidth: 320, path: '/dms/groups/d1' } },
    ],
    [
      'group @here is not a mention',
      'group',
      { content: '@here go' },
      {},
      false,
      { sound: 'message', system: { title: 'Groupe', body: '@here go', path: '/dms/groups/d1' } },
    ],
  ])('%s', (_name, kind, message, s, muted, expected) => {
    expect(directMessageOutcome(kind, 'd1', message, situation(s), muted)).toEqual(expected);
  });
});

describe('pending queue', () => {
  const e = (title: string, body = 'yo') => ({ title, body, path: `/p/${title}` });
  test.each([
    [[e('A', '🔔 @ann')], 'A: 🔔 @ann', 320],
    [[e('A')], '💬 A: yo', 320],
    [[e('A'), e('B'), e('C')], '💬 3 messages de A, B et 1 autre(s)', 360],
    [[e('A'), e('A'), e('B')], '💬 3 messages de A & B', 360],
  ])('%#', (entries, text, maxWidth) => {
    expect(flushToast(entries)).toEqual({ text, maxWidth, path: entries[entries.length - 1]!.path });
  });
  test('nothing queued, no toast', () => expect(flushToast([])).toBeNull());
});

describe('sounds', () => {
  beforeEach(() => localStorage.clear());
  test('with audio_notif_enabled "false" no cue creates any audio, the ring included', () => {
    const ctor = vi.fn();
    vi.stubGlobal('AudioContext', ctor);
    localStorage.setItem('audio_notif_enabled', 'false');
    for (const cue of ['message', 'mention', 'ring', 'join'] as const) playCue(cue);
    expect(ctor).not.toHaveBeenCalled();
    vi.unstubAllGlobals();
  });

  test('the context sleeps once the last cue is over, and wakes for the next', () => {
    vi.useFakeTimers();
    const node = () => ({ connect: (n: unknown) => n, start: vi.fn(), stop: vi.fn(), frequency: param(), gain: param(), type: '' });
    const param = () => ({ setValueAtTime: vi.fn(), linearRampToValueAtTime: vi.fn(), exponentialRampToValueAtTime: vi.fn() });
    const made: { state: string; suspend: () => Promise<void>; resume: () => Promise<void> }[] = [];
    class Ctx {
      state = 'running';
      currentTime = 0;
      destination = {};
      constructor() {
        made.push(this);
      }
      createOscillator = node;
      createGain = node;
      suspend = vi.fn(async () => void (this.state = 'suspended'));
      resume = vi.fn(async () => void (this.state = 'running'));
    }
    vi.stubGlobal('AudioContext', Ctx);
    try {
      playCue('message');
      vi.advanceTimersByTime(CUE_TAIL_MS - 1);
      playCue('mention');
      vi.advanceTimersByTime(CUE_TAIL_MS - 1);
      expect(made).toHaveLength(1);
      expect(made[0]!.state).toBe('running');
      vi.advanceTimersByTime(1);
      expect(made[0]!.state).toBe('suspended');
      playCue('join');
      expect(made[0]!.resume).toHaveBeenCalled();
      expect(made).toHaveLength(1);
    } finally {
      vi.unstubAllGlobals();
      vi.useRealTimers();
    }
  });
});
