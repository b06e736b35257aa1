import { parseArgs } from 'node:util';
import { fileURLToPath } from 'node:url';
import { DEFAULT_OPTIONS, DEV_ORIGINS, type Options } from './options.js';

export type CommandLine = { port: number; host: string; options: Options } | { error: string };

/** The service's options from its arguments; the control API is on only with --control. */
export function parseCommandLine(args: string[], env: Record<string, string | undefined>): CommandLine {
  const { values } = parseArgs({
    args,
    options: {
      port: { type: 'string', default: env.QN_DEVSERVICE_PORT ?? '8787' },
      host: { type: 'string', default: '127.0.0.1' },
      control: { type: 'boolean', default: false },
      dist: { type: 'string', default: fileURLToPath(new URL('../../client/dist', import.meta.url)) },
      'access-ttl': { type: 'string', default: '900' },
      /** extra origin allowed by CORS (repeatable), e.g. a test page standing in for the desktop host */
      'cors-origin': { type: 'string', multiple: true, default: [] },
      /** development: the Vite dev server's origins are allowed too (`make run DEV_SERVER=ON`) */
      dev: { type: 'boolean', default: false },
    },
  });
  const port = Number(values.port);
  const accessTtl = Number(values['access-ttl']);
  if (!Number.isInteger(port) || port < 0 || port > 65535) return { error: `invalid port "${values.port}"` };
  if (!Number.isFinite(accessTtl) || accessTtl <= 0) return { error: `invalid access-ttl "${values['access-ttl']}"` };
  return {
    port,
    host: values.host,
    options: {
      control: values.control,
      distDir: values.dist,
      accessTtl,
      corsOrigins: [...DEFAULT_OPTIONS.corsOrigins, ...(values.dev ? DEV_ORIGINS : []), ...(values['cors-origin'] ?? [])],
    },
  };
}
