import { describe, expect, test } from 'vitest';
import { builtinOutcome, commandMatches } from './commands';
import { applyFormat, insertLink } from './formatting';
import { counter, formatSize, refusalText, minutesSeconds } from './limits';
import { loadQuickReplies } from './quickReplies';
import { lastOwnMessage, planSend } from './sending';
import { emojiMatches } from './shortcodes';
import { findTriggers, replaceSpan } from './triggers';
import { prepareBatch, scaledSize } from './attachments';
import { voiceExtension } from './voice';

describe('autocompletion triggers', () => {
  test.each([
    ['@', true, [{ kind: 'mention', query: '', start: 0 }]],
    ['salut @a', true, [{ kind: 'mention', query: 'a', start: 6 }]],
    ['@bob_2', false, [{ kind: 'mention', query: 'bob_2', start: 0 }]],
    ['mail@', true, [{ kind: 'mention', query: '', start: 4 }]],
    ['#', true, [{ kind: 'channel', query: '', start: 0 }]],
    ['va sur #dev-ops', true, [{ kind: 'channel', query: 'dev-ops', start: 7 }]],
    ['va sur #dev', false, []],
    ['/', true, [{ kind: 'command', query: '', start: 0 }]],
    ['/me', true, [{ kind: 'command', query: 'me', start: 0 }]],
    ['/me salut', true, []],
    [' /me', true, []],
    [':s', true, []],
    [':sm', true, [{ kind: 'emoji', query: 'sm', start: 0 }]],
    ['top :+1', true, [{ kind: 'emoji', query: '+1', start: 4 }]],
    [':SM', true, []],
    ['/cmd:sm', true, [{ kind: 'emoji', query: 'sm', start: 4 }, { kind: 'command', query: 'cmd:sm', start: 0 }]],
  ])('%j (server: %s)', (text, withServer, expected) => {
    expect(findTriggers(text, text.length, withServer)).toEqual(expected);
  });

  test('only the text before the caret counts, and the rest survives the replacement', () => {
    const text = 'hey @al, ça va';
    expect(findTriggers(text, 7, true)).toEqual([{ kind: 'mention', query: 'al', start: 4 }]);
    expect(findTriggers(text, text.length, true)).toEqual([]);
    expect(replaceSpan(text, 4, 7, '@alice ')).toEqual({ text: 'hey @alice , ça va', caret: 11 });
  });
});

describe('emoji shortcodes', () => {
  const custom = [
    { id: '1', name: 'SmileCat', url: '/u/1' },
    { id: '2', name: 'other', url: '/u/2' },
  ];
  test.each([
    ['sm', ['smile', 'smirk', 'SmileCat']],
    ['tada', ['tada', 'tada_cake']],
    ['po', ['poop', 'point_right', 'point_left', 'point_up', 'point_down']],
    ['zz', []],
  ])(':%s lists %j', (q, names) => {
    expect(emojiMatches(q, custom).map((e) => e.name)).toEqual(names);
  });

  test('at most 8 from the table and 5 custom, 10 in all', () => {
    const many = Array.from({ length: 9 }, (_, i) => ({ id: String(i), name: `s${i}`, url: '' }));
    const found = emojiMatches('s', many);
    expect(found.filter((e) => e.kind === 'unicode')).toHaveLength(8);
    expect(found).toHaveLength(10);
    expect(emojiMatches('sm')[0]).toEqual({ kind: 'unicode', name: 'smile', emoji: '😊' });
  });
});

describe('slash commands', () => {
  test.each([
    ['/me', null],
    ['/me danse', '*danse*'],
    ['/ME danse', '*danse*'],
    ['/clap a b', 'a 👏 b 👏'],
    ['/clap', null],
    ['/shrug', '¯\\_(ツ)_/¯'],
    ['/shrug en plus', '¯\\_(ツ)_/¯'],
    ['/tableflip', '(╯°□°）╯︵ ┻━┻'],
    ['/unflip', '┬─┬ ノ( ゜-゜ノ)'],
    ['/lenny', '( ͡° ͜ʖ ͡°)'],
    ['/spoiler fin du film', '||fin du film||'],
    ['/spoiler', null],
    ['/meteo Paris', null],
    ['/giphy chats', null],
    ['bonjour', null],
  ])('%j → %j', (text, sent) => {
    const out = builtinOutcome(text, false);
    expect(out === null ? null : out.kind === 'text' ? out.text : out).toEqual(sent);
  });

  test('shrug text has a backslash as its second character', () => {
    const out = builtinOutcome('/shrug', false);
    expect(out?.kind === 'text' && out.text[1]).toBe('\\');
  });

  test('built-ins first, then server commands, by prefix', () => {
    const server = [
      { name: 'meteo', description: 'Météo', bot_name: 'Météo' },
      { name: 'roll', description: 'Dé' },
    ];
    expect(commandMatches('M', server, false).map((c) => c.command.name)).toEqual(['me', 'meteo']);
    expect(commandMatches('', server, false).map((c) => c.command.name)).toEqual(['me', 'shrug', 'tableflip', 'unflip', 'lenny', 'clap', 'spoiler', 'meteo', 'roll']);
    expect(commandMatches('g', [], true).map((c) => c.command.name)).toEqual(['giphy']);
  });
});

describe('sending', () => {
  const base = { sending: false, editingId: null, hasFiles: false, withGiphy: false };
  test.each([
    [{ ...base, text: 'x'.repeat(4001) }, { kind: 'tooLong', length: 4001 }],
    [{ ...base, text: `  ${'x'.repeat(4000)}\n` }, { kind: 'send', text: 'x'.repeat(4000) }],
    [{ ...base, text: 'salut', sending: true }, { kind: 'blocked' }],
    [{ ...base, text: '   ' }, { kind: 'nothing' }],
    [{ ...base, text: '   ', hasFiles: true }, { kind: 'send', text: '' }],
    [{ ...base, text: ' corrigé ', editingId: '9' }, { kind: 'edit', messageId: '9', text: 'corrigé' }],
    [{ ...base, text: ' ', editingId: '9' }, { kind: 'endEdit' }],
    [{ ...base, text: '/me rit', hasFiles: true }, { kind: 'command', text: '*rit*' }],
    [{ ...base, text: '/me' }, { kind: 'send', text: '/me' }],
    [{ ...base, text: '/meteo' }, { kind: 'send', text: '/meteo' }],
    [{ ...base, text: '/giphy chat', withGiphy: true }, { kind: 'giphy', query: 'chat' }],
  ])('%j', (input, plan) => {
    expect(planSend(input)).toEqual(plan);
  });

  test('the newest non-system message of the user is the one edited', () => {
    const list = [
      { id: '1', author_id: 'me', created_at: '2026-01-01T10:00:00Z' },
      { id: '2', author_id: 'me', created_at: '2026-01-01T11:00:00Z' },
      { id: '3', author_id: 'me', type: 'system', created_at: '2026-01-01T12:00:00Z' },
      { id: '4', author_id: 'other', created_at: '2026-01-01T13:00:00Z' },
    ];
    expect(lastOwnMessage(list, 'me')?.id).toBe('2');
    expect(lastOwnMessage(list, 'nobody')).toBeNull();
  });
});

describe('counter and sizes', () => {
  test.each([
    [3200, null],
    [3201, { text: '799 restants', level: 'normal' }],
    [3601, { text: '399 restants', level: 'warn' }],
    [3999, { text: '1 restant', level: 'warn' }],
    [4000, { text: '0 restant', level: 'warn' }],
    [4001, { text: '1 caractère en trop', level: 'over' }],
    [4002, { text: '2 caractères en trop', level: 'over' }],
  ])('%i characters → %j', (n, expected) => {
    expect(counter(n)).toEqual(expected);
  });

  test.each([
    [0, '0 o'],
    [1023, '1023 o'],
    [1024, '1 Ko'],
    [600 * 1024, '600 Ko'],
    [1_048_576, '1.0 Mo'],
    [2_621_440, '2.5 Mo'],
  ])('%i bytes → %s', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  test.each([
    [['a.iso'], 'a.iso dépasse la limite de 50 Mo'],
    [['a.iso', 'b.mkv'], 'a.iso, b.mkv dépassent la limite de 50 Mo'],
  ])('refusal of %j', (names, text) => {
    expect(refusalText(names)).toBe(text);
  });

  test.each([
    [0, '0:00'],
    [65, '1:05'],
    [120, '2:00'],
  ])('%i s → %s', (s, text) => expect(minutesSeconds(s)).toBe(text));
});

describe('formatting', () => {
  test.each([
    ['bold', 'un mot ici', 3, 6, 'un **mot** ici', 5, 8],
    ['italic', 'abc', 1, 1, 'a*texte*bc', 2, 7],
    ['underline', 'x', 0, 1, '__x__', 2, 3],
    ['strike', 'x', 0, 1, '~~x~~', 2, 3],
    ['code', 'x', 0, 1, '`x`', 1, 2],
    ['codeBlock', 'x', 0, 1, '```\nx\n```', 4, 5],
    ['quote', 'x', 0, 1, '> x', 2, 3],
  ] as const)('%s', (name, text, s, e, out, selStart, selEnd) => {
    expect(applyFormat(text, s, e, name)).toEqual({ text: out, selStart, selEnd });
  });

  test.each([
    ['', null],
    ['https://', null],
    [' https://quillnest.test ', 'voir [ici](https://quillnest.test) !'],
  ])('link with URL %j', (url, out) => {
    expect(insertLink('voir ici !', 5, 8, 'ici', url)?.text ?? null).toBe(out);
  });
});

describe('attachments', () => {
  test.each([
    [4000, 3000, 2048, 1536],
    [1000, 3000, 683, 2048],
    [800, 600, 800, 600],
    [10000, 2, 2048, 1],
  ])('%i×%i scales to %i×%i', (w, h, sw, sh) => {
    expect(scaledSize(w, h)).toEqual({ width: sw, height: sh });
  });

  test('files over 50 MiB are refused by name; the rest go through the shrinker and the saving is summed', async () => {
    const big = new File(['x'], 'film.mkv');
    Object.defineProperty(big, 'size', { value: 52_428_801 });
    const edge = new File(['y'], 'ok.bin');
    Object.defineProperty(edge, 'size', { value: 52_428_800 });
    const photo = new File([new Uint8Array(2000)], 'p.jpg', { type: 'image/jpeg' });
    const smaller = new File([new Uint8Array(500)], 'p.jpg', { type: 'image/jpeg' });
    const batch = await prepareBatch([big, edge, photo], async (f) => (f === photo ? smaller : f));
    expect(batch.refused).toEqual(['film.mkv']);
    expect(batch.accepted).toEqual([edge, smaller]);
    expect(batch.saving).toBe(1500);
  });
});

describe('quick replies and voice', () => {
  test.each([null, '[]', '{oops', '[{"id":1}]'])('stored %j gives the defaults', (raw) => {
    expect(loadQuickReplies(raw).map((r) => r.label)).toEqual(['Merci', 'OK', 'Bientôt']);
  });

  test('a stored list is used as is', () => {
    expect(loadQuickReplies('[{"id":5,"label":"","content":"Salut"}]')).toEqual([{ id: 5, label: '', content: 'Salut' }]);
  });

  test.each([
    ['audio/webm;codecs=opus', 'webm'],
    ['audio/ogg;codecs=opus', 'ogg'],
    ['audio/mp4', 'm4a'],
    ['', 'webm'],
  ])('%s → .%s', (type, ext) => expect(voiceExtension(type)).toBe(ext));
});
