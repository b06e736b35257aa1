/// <reference types="vitest/config" />
import { readFileSync } from 'node:fs';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { buildSettings } from '../scripts/build-settings.mjs';

const settings = buildSettings();
const version = (JSON.parse(readFileSync(new URL('./package.json', import.meta.url), 'utf8')) as { version: string }).version;

// Small modules the first screen loads anyway and lazy screens share: one chunk instead of a score of tiny
// files, each of which would cost a request and its own compression overhead.
const ENTRY_SHARED = [
  'core/session/client.ts',
  'core/session/authStore.ts',
  'core/session/media.ts',
  'core/session/MediaAvatar.tsx',
  'core/session/signOutReset.ts',
  'core/gateway/fields.ts',
  'core/notifications/notificationMuteStore.ts',
  'core/notifications/notificationText.ts',
  'core/preferences/layout.ts',
  'shared/useNarrowWindow.ts',
  'shared/useDismiss.ts',
  'shared/Avatar.tsx',
  'shared/Spinner.tsx',
  'messaging/queries.ts',
  'messaging/queryKeys.ts',
  'messaging/sideKeys.ts',
  'messaging/mentions/mentions.ts',
  'messaging/upload.ts',
  'servers/queryKeys.ts',
  'servers/serverApi.ts',
  'servers/admin/events/eventKeys.ts',
  'servers/tickets/ticketKeys.ts',
  'conversations/queryKeys.ts',
  'conversations/conversationApi.ts',
  'voice/queryKeys.ts',
];

/** Shared chunks the entry imports at once; three.js stays in the logo's lazy chunk, mediabunny in the recorder's. */
function chunkOf(id: string): string | undefined {
  if (id.includes('/node_modules/')) {
    if (/\/node_modules\/(react|react-dom|scheduler|react-router)\//.test(id)) return 'vendor-react';
    if (id.includes('/node_modules/@tanstack/')) return 'vendor-query';
    if (id.includes('/node_modules/date-fns/')) return 'vendor-dates';
    if (/\/node_modules\/(three|lucide-react|highlight\.js|qrcode|mediabunny)\//.test(id)) return undefined;
    return 'vendor-misc';
  }
  if (ENTRY_SHARED.some((path) => id.endsWith(`/src/${path}`))) return 'client';
  return undefined;
}

export default defineConfig({
  plugins: [
    react(),
    {
      // version.json is emitted from package.json so the file and the compiled-in version never drift.
      name: 'quillnest-version-file',
      generateBundle() {
        this.emitFile({ type: 'asset', fileName: 'version.json', source: JSON.stringify({ version }) + '\n' });
      },
    },
  ],
  define: {
    __APP_VERSION__: JSON.stringify(version),
    __SERVICE_ORIGIN__: JSON.stringify(settings.serviceOrigin),
    __TENOR_KEY__: JSON.stringify(settings.tenorKey),
    __FEED_FINDER_URL__: JSON.stringify(settings.feedFinderUrl),
    __ADMIN_MAIL__: JSON.stringify(settings.adminMail),
    __LEGAL_URL__: JSON.stringify(settings.legalUrl),
  },
  server: { port: 5173, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    rolldownOptions: { output: { manualChunks: chunkOf } },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    setupFiles: ['src/test/setup.ts'],
    restoreMocks: true,
    // Page tests render the whole app; on a busy two-core machine some run past the default five seconds.
    testTimeout: 20_000,
  },
});
