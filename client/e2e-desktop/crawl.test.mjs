// Every signed-in screen inside the real desktop host, with the same rows and checks as in Chromium.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SERVICE_ORIGIN, desktopSuite, signIn, startDesktop } from './harness.mjs';
import { CRAWL_SOURCE, crawl, crawlControl, crawlSummary, crawlTable, findingLines, prepareCrawl } from '../e2e/crawl.mjs';

const suite = desktopSuite();

test('every screen draws its pictures in the host, with no error, no empty page, no private-scheme link and no stray value', async () => {
  await suite.service.control('reset');
  const places = await prepareCrawl(SERVICE_ORIGIN);
  const host = await startDesktop();
  try {
    const evaluate = (expression) => host.execAsync(`return await (${expression});`);
    await host.waitForPath('/login');
    // Signing in moves inside the page, so the crawler set up now sees the sign-in too.
    await host.exec(CRAWL_SOURCE);
    await signIn(host, 'alice');
    const started = Date.now();
    const results = await crawl(evaluate, places);
    console.log(`${crawlTable('host', results)}\n${crawlSummary('host', results, Date.now() - started)}`);
    const unseen = await crawlControl(evaluate);
    assert.deepEqual(findingLines(results), []);
    assert.deepEqual(unseen, [], 'planted faults not found');
  } finally {
    host.stop();
  }
});
