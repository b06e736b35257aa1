import { buildApp } from './app.js';
import { parseCommandLine } from './cli.js';

const parsed = parseCommandLine(process.argv.slice(2), process.env);
if ('error' in parsed) {
  console.error(`devservice: ${parsed.error}`);
  process.exit(2);
}

const { app } = await buildApp(parsed.options);
const address = await app.listen({ port: parsed.port, host: parsed.host });
// Tests read this line to learn the port when they ask for port 0.
console.log(`devservice listening on ${address}${parsed.options.control ? ' (control API on)' : ''}`);

for (const sig of ['SIGINT', 'SIGTERM'] as const) {
  process.on(sig, () => {
    void app.close().then(() => process.exit(0));
  });
}
