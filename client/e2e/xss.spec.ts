import { test, expect } from './fixtures';
import { payloads, PROBE_SOURCE, probeControl, runCorpus, type XssSeed } from './xssCorpus.mjs';

test('no payload of the corpus runs or leaves anything executable, in any field the client draws', async ({ page, service, signIn }) => {
  test.setTimeout(420_000);
  const seed = (await service.control('seed/xss', { payloads, batch: 16 })) as XssSeed;
  await page.addInitScript({ content: PROBE_SOURCE });
  await signIn(page, 'alice');
  const report = await runCorpus({
    evaluate: (expression) => page.evaluate(expression),
    push: (userId, event) => service.control('gateway/push', { user_id: userId, event }),
    seed,
  });
  console.log(
    `Chromium: ${payloads.length} payloads, ${report.checked}/${report.fields} placements drawn over ${report.batches} channels, ` +
      `${report.hits.length} executions, ${report.hazards.length} executable leftovers`,
  );
  expect(report.hits, 'payloads that ran').toEqual([]);
  expect(report.hazards, 'executable markup from input').toEqual([]);
  expect(report.violations, 'content-policy violations').toEqual([]);
  expect(report.missing, 'placements never drawn').toEqual([]);

  // The probe itself sees a planted handler run and reports its markup.
  const control = await probeControl((expression) => page.evaluate(expression));
  expect(control.ran).toBe(true);
  expect(control.hazards.join('\n')).toMatch(/onerror=[\s\S]*href=javascript:/);
});
