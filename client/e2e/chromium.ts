// Debian's Chromium; Playwright never downloads a browser here.
const executablePath = process.env.QN_CHROMIUM ?? '/usr/bin/chromium';
const BASE_ARGS = ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];

export const chromiumLaunch = { executablePath, args: BASE_ARGS };

/**
 * Launch options with extra switches for the media scenarios: the fake camera and microphone (a beep) with an
 * automatic yes to their prompts, and sound that may start without a click of its own.
 */
export function chromiumWith(...extra: string[]) {
  return { launchOptions: { executablePath, args: [...BASE_ARGS, ...extra] } };
}

export const FAKE_MEDIA = ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'];
export const AUTOPLAY = '--autoplay-policy=no-user-gesture-required';
