import { parseArgs } from 'node:util';
import { fileURLToPath } from 'node:url';
import { buildApp } from './app.js';
import { DEFAULT_OPTIONS } from './options.js';

const { values } = parseArgs({
  options: {
    port: { type: 'string', default: process.env.QN_DEVSERVICE_PORT ?? '8787' },
    host: { type: 'string', default: '127.0.0.1' },
    control: { type: 'boolean', default: process.env.QN_DEVSERVICE_CONTROL === '1' },
    dist: { type: 'string', default: fileURLToPath(new URL('../../client/dist', import.meta.url)) },
    'access-ttl': { type: 'string', default: '900' },
    /** extra origin allowed by CORS (repeatable), e.g. a test page standing in for the desktop host */
    'cors-origin': { type: 'string', multiple: true, default: [] },
  },
});

const port = Number(values.port);
const accessTtl = Number(values['access-ttl']);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`devservice: invalid port "${values.port}"`);
  process.exit(2);
}
if (!Number.isFinite(accessTtl) || accessTtl <= 0) {
  console.error(`devservice: invalid access-ttl "${values['access-ttl']}"`);
  process.exit(2);
}

const { app } = await buildApp({
  control: values.control,
  distDir: values.dist,
  accessTtl,
  corsOrigins: [...DEFAULT_OPTIONS.corsOrigins, ...(values['cors-origin'] ?? [])],
});
const address = await app.listen({ port, host: values.host });
// Tests read this line to learn the port when they ask for port 0.
console.log(`devservice listening on ${address}${values.control ? ' (control API on)' : ''}`);

for (const sig of ['SIGINT', 'SIGTERM'] as const) {
  process.on(sig, () => {
    void app.close().then(() => process.exit(0));
  });
}
