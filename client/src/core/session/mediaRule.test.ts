import path from 'node:path';
import { ESLint } from 'eslint';
import { describe, expect, test } from 'vitest';

// The lint rule that keeps stored files going through the media owner, run with the client's own config.
const root = path.resolve(import.meta.dirname, '../../..');
const eslint = new ESLint({ cwd: root });

async function refused(code: string, file = 'src/servers/Example.tsx'): Promise<boolean> {
  const [result] = await eslint.lintText(code, { filePath: path.join(root, file) });
  return result!.messages.some((m) => m.ruleId === 'no-restricted-syntax' || m.ruleId === 'no-restricted-imports');
}

describe('a stored file given straight to the page', () => {
  test.each([
    ['an avatar field as an <img> source', 'export const A = ({ m }) => <img src={m.author_avatar} alt="" />;'],
    ['an optional field with a fallback', 'export const A = ({ u }) => <img src={u?.avatar ?? undefined} alt="" />;'],
    ['an attachment url as a <video> source', 'export const A = ({ a }) => <video src={a.url} />;'],
    ['a banner as a background', 'export const A = ({ s }) => <div style={{ backgroundImage: `url(${s.banner})` }} />;'],
    ['a sound played from its record', 'export const play = (s) => new Audio(s.url);'],
    ['an icon set on an element', 'export const set = (img, server) => { img.src = server.icon; };'],
    ['the bare avatar primitive', "import { Avatar } from '../shared/Avatar';\nexport const A = () => <Avatar name=\"a\" />;"],
  ])('%s is refused', async (_name, code) => {
    expect(await refused(code)).toBe(true);
  });

  test.each([
    ['the owner’s image', "import { ServiceImage } from '../core/session/ServiceImage';\nexport const A = ({ m }) => <ServiceImage src={m.author_avatar} alt=\"\" />;"],
    ['the owner’s avatar', "import { MediaAvatar } from '../core/session/MediaAvatar';\nexport const A = ({ m }) => <MediaAvatar name=\"a\" src={m.avatar} />;"],
    ['an address the owner resolved', 'export const A = ({ src }) => <img src={src} alt="" />;'],
    ['a local preview', 'export const A = ({ p }) => <img src={p.preview} alt="" />;'],
  ])('%s passes', async (_name, code) => {
    expect(await refused(code)).toBe(false);
  });

  test('the owner itself may', async () => {
    expect(await refused('export const A = ({ x }) => <img src={x.url} alt="" />;', 'src/core/session/ServiceImage.tsx')).toBe(false);
  });
});
