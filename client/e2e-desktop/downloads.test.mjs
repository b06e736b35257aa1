// What the page downloads inside the host lands in the download folder and never overwrites a file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { desktopSuite, signIn } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const { withHost } = desktopSuite();

// The way the client saves a file it made: a blob behind a link with a download name.
const offer = (host, name, text) =>
  host.exec(
    `const a = document.createElement('a');
     a.href = URL.createObjectURL(new Blob([arguments[1]], { type: 'application/json' }));
     a.download = arguments[0];
     document.body.append(a);
     a.click();
     a.remove();`,
    name,
    text,
  );

test('two exports land side by side in the download folder; a name with a path stays inside it', async () => {
  await withHost(async (host) => {
    await signIn(host, 'alice');
    const folder = join(host.home, 'Downloads');
    const files = () => (existsSync(folder) ? readdirSync(folder).filter((f) => !f.endsWith('.wkdownload')).sort() : []);

    await offer(host, 'quillnest-mes-donnees.json', '{"n":1}');
    await waitFor(() => files().length === 1, { what: 'the first export' });
    await offer(host, 'quillnest-mes-donnees.json', '{"n":2}');
    await waitFor(() => files().length === 2, { what: 'the second export' });
    await offer(host, '../../evil.json', '{"n":3}');
    await waitFor(() => files().length === 3, { what: 'the third file' });

    assert.deepEqual(files(), ['evil.json', 'quillnest-mes-donnees (1).json', 'quillnest-mes-donnees.json']);
    await waitFor(() => readFileSync(join(folder, 'quillnest-mes-donnees (1).json'), 'utf8') === '{"n":2}', { what: 'the second content' });
    assert.equal(readFileSync(join(folder, 'quillnest-mes-donnees.json'), 'utf8'), '{"n":1}');
    assert.ok(!existsSync(join(host.home, 'evil.json')));
    assert.ok((await host.path()).startsWith('/'), 'the page stays where it was');
  });
});
