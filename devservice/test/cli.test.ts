import { describe, expect, test } from 'vitest';
import { parseCommandLine } from '../src/cli.js';

describe('command line', () => {
  test('the control API is on only with --control, whatever the environment says', () => {
    expect(parseCommandLine([], { QN_DEVSERVICE_CONTROL: '1' })).toMatchObject({ options: { control: false } });
    expect(parseCommandLine(['--control'], {})).toMatchObject({ options: { control: true } });
  });

  test('the Vite dev server is a trusted origin only with --dev', () => {
    const origins = (args: string[]) => {
      const parsed = parseCommandLine(args, {});
      return 'options' in parsed ? parsed.options.corsOrigins : [];
    };
    expect(origins([])).toEqual(['quillnest://localhost']);
    expect(origins(['--dev'])).toEqual(['quillnest://localhost', 'http://localhost:5173', 'http://127.0.0.1:5173']);
  });

  test('extra CORS origins come after the defaults; the port and lifetime are checked', () => {
    const parsed = parseCommandLine(['--port', '0', '--access-ttl', '60', '--cors-origin', 'http://127.0.0.1:4000'], {});
    expect(parsed).toMatchObject({ port: 0, host: '127.0.0.1', options: { accessTtl: 60 } });
    expect('options' in parsed && parsed.options.corsOrigins.at(-1)).toBe('http://127.0.0.1:4000');
    expect(parseCommandLine(['--port', '70000'], {})).toEqual({ error: 'invalid port "70000"' });
    expect(parseCommandLine(['--access-ttl', '0'], {})).toEqual({ error: 'invalid access-ttl "0"' });
  });
});
