import js from '@eslint/js';
import globals from 'globals';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

const MEDIA_OWNER = 'stored files load through core/session/media (ServiceImage, MediaAvatar, useMediaSrc, openMedia).';
// Record fields that hold a stored file's address: avatar, author_avatar, avatar_url, icon, banner, splash, url…
const FILE_NAME = '/^(\\w+_)?(avatar|icon|banner|splash|url)(_url)?$/';
const FILE_FIELD = `MemberExpression[property.name=${FILE_NAME}]`;
const serviceFileRules = [
  `JSXOpeningElement[name.name=/^(img|video|audio|source)$/] > JSXAttribute[name.name='src'] ${FILE_FIELD}`,
  `Property[key.name=/^background(Image)?$/] ${FILE_FIELD}`,
  `NewExpression[callee.name='Audio'] > ${FILE_FIELD}`,
  `AssignmentExpression[left.property.name='src'][right.type='MemberExpression'][right.property.name=${FILE_NAME}]`,
].map((selector) => ({ selector, message: `A record's file address given straight to the page: ${MEDIA_OWNER}` }));

export default tseslint.config(
  { ignores: ['dist', 'test-results', 'playwright-report', 'public'] },
  {
    files: ['**/*.{ts,tsx}'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    // A stored file's address (avatar, icon, banner, emoji, sticker, upload) loads only through the media owner:
    // inside the desktop host a raw service path reaches the app's own scheme, and uploads need the bearer.
    files: ['src/**/*.{ts,tsx}'],
    ignores: ['src/core/session/{media.ts,ServiceImage.tsx,MediaAvatar.tsx,ServiceFileLink.tsx}', 'src/**/*.test.{ts,tsx}'],
    rules: {
      'no-restricted-syntax': ['error', ...serviceFileRules],
      'no-restricted-imports': ['error', { patterns: [{ group: ['**/shared/Avatar'], message: `Use MediaAvatar: ${MEDIA_OWNER}` }] }],
    },
  },
  {
    // Playwright fixtures: `use` is not a React hook and `{}` is how a fixture says it needs none.
    files: ['e2e/**/*.ts'],
    rules: { 'react-hooks/rules-of-hooks': 'off', 'no-empty-pattern': 'off' },
  },
);
