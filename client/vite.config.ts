/// <reference types="vitest/config" />
import { readFileSync } from 'node:fs';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

const version = (JSON.parse(readFileSync(new URL('./package.json', import.meta.url), 'utf8')) as { version: string }).version;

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
    __SERVICE_ORIGIN__: JSON.stringify(process.env.QN_SERVICE_ORIGIN ?? 'http://127.0.0.1:8787'),
    __TENOR_KEY__: JSON.stringify(process.env.QN_TENOR_KEY ?? ''),
  },
  server: { port: 5173, strictPort: true },
  build: { outDir: 'dist', emptyOutDir: true, assetsInlineLimit: 0 },
  test: { environment: 'jsdom', include: ['src/**/*.test.{ts,tsx}'] },
});
