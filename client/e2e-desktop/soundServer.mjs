// A private PulseAudio server for the host's microphone: a 440 Hz sine as the default source, a null sink.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { waitFor } from './webdriver.mjs';

export async function startSoundServer() {
  const dir = mkdtempSync(join(tmpdir(), 'qn-pulse-'));
  const socket = join(dir, 'native');
  writeFileSync(
    join(dir, 'default.pa'),
    [
      `load-module module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
      'load-module module-null-sink sink_name=silence',
      'load-module module-sine-source source_name=sine frequency=440',
      'set-default-sink silence',
      'set-default-source sine',
      '',
    ].join('\n'),
  );
  const env = { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir, XDG_CONFIG_HOME: join(dir, '.config') };
  const proc = spawn(
    'pulseaudio',
    ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no', '--system=no', '--log-target=stderr', '-F', join(dir, 'default.pa')],
    { env, stdio: ['ignore', 'ignore', 'pipe'] },
  );
  let log = '';
  proc.stderr.on('data', (d) => (log += d));
  const server = `unix:${socket}`;
  await waitFor(
    () => {
      if (proc.exitCode !== null) throw new Error(`pulseaudio exited (${proc.exitCode}): ${log}`);
      return execFileSync('pactl', ['get-default-source'], { env: { ...env, PULSE_SERVER: server }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim() === 'sine';
    },
    { what: 'the sound server' },
  );
  return {
    server,
    stop() {
      proc.kill('SIGTERM');
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
