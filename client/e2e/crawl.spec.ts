import { test, expect } from './fixtures';
import { CRAWL_SOURCE, crawl, crawlControl, crawlSummary, crawlTable, findingLines, prepareCrawl } from './crawl.mjs';

test('every screen draws its pictures, with no error, no empty page, no private-scheme link and no stray value', async ({ page, service, signIn }) => {
  test.setTimeout(180_000);
  const places = await prepareCrawl(service.url);
  await page.addInitScript({ content: CRAWL_SOURCE });
  await signIn(page, 'alice');
  const started = Date.now();
  const evaluate = (expression: string) => page.evaluate(expression);
  const results = await crawl(evaluate, places);
  console.log(`${crawlTable('Chromium', results)}\n${crawlSummary('Chromium', results, Date.now() - started)}`);
  // The checks fault planted markup, so a clean screen is one they looked at.
  const unseen = await crawlControl(evaluate);
  expect(findingLines(results)).toEqual([]);
  expect(unseen, 'planted faults not found').toEqual([]);
});
