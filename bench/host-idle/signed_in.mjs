// Idle CPU of the host signed in as alice on #général: window shown, then closed to the tray.
// The test build is driven to sign in (the release build cannot be automated); both are the same program.
// Prints one JSON line: {"shown": %, "hidden": %} of one core.
import { signIn, startDesktop, startService } from '../../client/e2e-desktop/harness.mjs';
import { idleShownHidden, sleep } from './idle.mjs';

const PHASE_S = Number(process.env.QN_BENCH_IDLE_SECONDS || 30);

const service = await startService();
const host = await startDesktop();
try {
  await signIn(host, 'alice');
  await host.clickFresh('css selector', 'a[href="/servers/1"]');
  await host.clickFresh('xpath', "//span[@class='qn-channel-name' and text()='général']");
  await host.waitForPath('/servers/1/channels/7');
  await sleep(5);
  console.log(JSON.stringify(await idleShownHidden(host, PHASE_S)));
} finally {
  host.stop();
  await service.stop();
}
