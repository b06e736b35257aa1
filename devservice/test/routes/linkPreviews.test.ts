import { describe, expect, test } from 'vitest';
import { signedInTrio } from '../helpers.js';

const signedIn = signedInTrio;

describe('link previews', () => {
  test.each([
    ['a known page', 'https://react.dev/learn', 200, { title: 'Quick Start – React', site_name: 'React' }],
    ['an unknown page, answered without fetching', 'https://example.org/x', 200, { title: null, description: null, image: null }],
    ['a file URL', 'file:///etc/passwd', 400, { error: 'Adresse invalide' }],
    ['no URL', '', 400, { error: 'Adresse invalide' }],
  ])('%s', async (_name, url, status, fields) => {
    const { alice } = await signedIn();
    const r = await alice('GET', `/og?url=${encodeURIComponent(url)}`);
    expect(r).toMatchObject({ status, json: fields });
  });
});
