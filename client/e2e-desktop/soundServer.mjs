// A private PulseAudio server for the host's microphone: a 440 Hz sine as the default source, a null sink.
import { spawn, execFileSync } from 'node:child_process';
import { createWriteStream, mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { waitFor } from './webdriver.mjs';

/**
 * `clicks`: the default source is instead a pipe fed with a 10 ms click (1 kHz) every 500 ms of silence (bench/voice
 * times each click through the host's audio path).
 */
export async function startSoundServer({ clicks = false } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'qn-pulse-'));
  const socket = join(dir, 'native');
  writeFileSync(
    join(dir, 'default.pa'),
    [
      `load-module module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
      'load-module module-null-sink sink_name=silence',
      'load-module module-sine-source source_name=sine frequency=440',
      ...(clicks ? [`load-module module-pipe-source source_name=clicks file=${join(dir, 'clicks.fifo')} format=s16le rate=48000 channels=1`] : []),
      'set-default-sink silence',
      `set-default-source ${clicks ? 'clicks' : 'sine'}`,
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
      return execFileSync('pactl', ['get-default-source'], { env: { ...env, PULSE_SERVER: server }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim() === (clicks ? 'clicks' : 'sine');
    },
    { what: 'the sound server' },
  );
  let writer = null;
  if (clicks) {
    // The sound server paces the pipe: writes block while it is full.
    const period = Buffer.alloc(48000, 0);
    // 10 ms of 1 kHz: inside the band the page's filters keep
    for (let i = 0; i < 480; i++) period.writeInt16LE(Math.round(20000 * Math.sin((2 * Math.PI * 1000 * i) / 48000)), i * 2);
    writer = createWriteStream(join(dir, 'clicks.fifo'));
    writer.on('error', () => {});
    const pump = () => {
      while (writer.write(period));
      writer.once('drain', pump);
    };
    pump();
  }
  return {
    server,
    stop() {
      writer?.destroy();
      proc.kill('SIGTERM');
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
