import { describe, expect, test } from 'vitest';
import { MAX_READ_BYTES, parseContacts, readContactsFile } from './contactsCsv';

describe('parseContacts', () => {
  test.each([
    ['header Pseudo;Email in any case', 'PSEUDO;eMail\nbob;bob@x.fr\ncarol;\n;dave@x.fr', [{ username: 'bob', email: 'bob@x.fr' }, { username: 'carol' }, { email: 'dave@x.fr' }]],
    ['header with quotes and commas', '"email","username"\n"bob@x.fr","bob"\n" carol@x.fr ",""', [{ email: 'bob@x.fr', username: 'bob' }, { email: 'carol@x.fr' }]],
    ['first name-like column wins', 'user,name,email\nbob,Bobby,b@x.fr', [{ username: 'bob', email: 'b@x.fr' }]],
    ['no header: "@" makes an e-mail', 'bob\r\ncarol@x.fr;ignored\r\n"dave"', [{ username: 'bob' }, { email: 'carol@x.fr' }, { username: 'dave' }]],
    ['CRLF and blank lines', '\r\nusername\r\n\r\n  \r\nbob\r\n\r\n', [{ username: 'bob' }]],
    ['header only', 'email;pseudo\n', []],
    ['nothing found', '\n ; \n,,\n', []],
    ['empty file', '', []],
  ])('%s', (_name, text, expected) => {
    expect(parseContacts(text)).toEqual(expected);
  });

  test('keeps the first 50 data lines of 80, after a header or without one', () => {
    const names = Array.from({ length: 80 }, (_, i) => `user${i}`);
    const bare = parseContacts(names.join('\n'));
    expect(bare).toHaveLength(50);
    expect(bare.at(-1)).toEqual({ username: 'user49' });
    const headed = parseContacts(['Pseudo', ...names].join('\n'));
    expect(headed).toHaveLength(50);
    expect(headed[0]).toEqual({ username: 'user0' });
  });

  test('lines dropped for lack of a value still count toward the 50', () => {
    const lines = ['username', ...Array.from({ length: 50 }, () => '""'), 'late'];
    expect(parseContacts(lines.join('\n'))).toEqual([]);
  });
});

describe('readContactsFile', () => {
  test('reads UTF-8 and stops at the first MiB', async () => {
    const head = 'pseudo\nZoé\n';
    const big = new Blob([head, 'x'.repeat(MAX_READ_BYTES), '\nlast']);
    const text = await readContactsFile(big);
    expect(text.startsWith(head)).toBe(true);
    expect(new TextEncoder().encode(text).length).toBe(MAX_READ_BYTES);
    expect(text).not.toContain('last');
  });
});
