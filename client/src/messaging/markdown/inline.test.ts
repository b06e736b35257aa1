import { describe, expect, test } from 'vitest';
import { splitBareLink, tokenizeInline, type InlineToken } from './inline';

const t = (text: string): InlineToken => ({ kind: 'text', text });

describe('tokenizeInline', () => {
  test.each<[string, InlineToken[]]>([
    ['plain text', [t('plain text')]],
    ['a `b*c*` d', [t('a '), { kind: 'code', text: 'b*c*' }, t(' d')]],
    ['``', [t('``')]],
    ['***x***', [{ kind: 'boldItalic', text: 'x' }]],
    ['**a _b_**', [{ kind: 'bold', text: 'a _b_' }]],
    ['**a [l](https://x.org)**', [{ kind: 'bold', text: 'a [l](https://x.org)' }]],
    ['*a*b*', [{ kind: 'italic', text: 'a' }, t('b*')]],
    ['***a**', [{ kind: 'bold', text: '*a' }]],
    ['** x', [t('** x')]],
    ['__u__ and _i_', [{ kind: 'underline', text: 'u' }, t(' and '), { kind: 'italic', text: 'i' }]],
    ['snake_case_name', [t('snake_case_name')]],
    [' _it_ ', [t(' '), { kind: 'italic', text: 'it' }, t(' ')]],
    ['¯\\_(ツ)_/¯', [t('¯\\'), { kind: 'italic', text: '(ツ)' }, t('/¯')]],
    ['~~gone~~', [{ kind: 'strike', text: 'gone' }]],
    ['||secret|| ok', [{ kind: 'spoiler', text: 'secret' }, t(' ok')]],
    ['hi <@123> <@&9>', [t('hi '), { kind: 'mention', text: '<@123>' }, t(' '), { kind: 'mention', text: '<@&9>' }]],
    ['<@>', [t('<@>')]],
    ['@everyone @here @alice_b!', [
      { kind: 'everyone', text: '@everyone' }, t(' '), { kind: 'everyone', text: '@here' }, t(' '),
      { kind: 'mention', text: '@alice_b' }, t('!'),
    ]],
    ['<t:1700000000:R>', [{ kind: 'timestamp', seconds: 1700000000, format: 'R', raw: '<t:1700000000:R>' }]],
    // not a timestamp; ":1700000000:" is an emoji name, shown as typed without a map
    ['<t:1700000000:X>', [t('<t'), { kind: 'emoji', name: '1700000000', raw: ':1700000000:' }, t('X>')]],
    ['<t::R>', [t('<t::R>')]],
    ['[site](https://ex.org/a)', [{ kind: 'link', text: 'site', href: 'https://ex.org/a' }]],
    ['[x](javascript:alert(1))', [t('[x](javascript:alert(1))')]],
    ['[x](ftp://ex.org)', [t('[x](ftp://ex.org)')]],
    ['voir https://ex.org/page.', [t('voir '), { kind: 'bareLink', href: 'https://ex.org/page', trailing: '.' }]],
    ['(https://ex.org/a)', [t('('), { kind: 'bareLink', href: 'https://ex.org/a', trailing: ')' }]],
    ['https://en.wikipedia.org/wiki/Foo_(bar)', [{ kind: 'bareLink', href: 'https://en.wikipedia.org/wiki/Foo_(bar)', trailing: '' }]],
    ['https://', [t('https://')]],
    [':wave: :Wave: ::', [{ kind: 'emoji', name: 'wave', raw: ':wave:' }, t(' :Wave: ::')]],
    ['<b>bold</b>', [t('<b>bold</b>')]],
  ])('%j', (input, expected) => {
    expect(tokenizeInline(input)).toEqual(expected);
  });
});

describe('splitBareLink', () => {
  test.each([
    ['https://a.org/x', 'https://a.org/x', ''],
    ['https://a.org/x?!', 'https://a.org/x', '?!'],
    ['https://a.org/x).', 'https://a.org/x', ').'],
    ['https://a.org/(x))', 'https://a.org/(x)', ')'],
    ['https://a.org/"\'', 'https://a.org/', '"\''],
  ])('%s', (url, href, trailing) => {
    expect(splitBareLink(url)).toEqual({ href, trailing });
  });
});
