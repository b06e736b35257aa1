import type { BrowserContext } from '@playwright/test';
import { test, expect } from './fixtures';
import { auditControl, auditRoute, describe, ROUTES } from './axeAudit.mjs';

test.describe('accessibility (axe-core, WCAG 2 A and AA)', () => {
  for (const row of ROUTES) {
    test(row.name, async ({ browser, page, service, signIn }) => {
      let context: BrowserContext | null = null;
      if (row.firstRun) {
        // A first sign-in on this machine: no earlier visit dismissed the introduction.
        context = await browser.newContext({ baseURL: service.url });
        page = await context.newPage();
      }
      try {
        if (row.signedIn) await signIn(page, 'alice');
        else await page.goto('/login');
        const r = await auditRoute((expression) => page.evaluate(expression), row);
        expect(describe(r.violations), `${row.name}: violations`).toEqual([]);
        expect(r.passes, `${row.name}: rules that passed`).toBeGreaterThan(10);
      } finally {
        await context?.close();
      }
    });
  }

  test('the audit faults planted markup, so a clean screen is one it looked at', async ({ page }) => {
    await page.goto('/login');
    await expect(page.getByLabel('Email')).toBeVisible();
    expect(await auditControl((expression) => page.evaluate(expression))).toEqual(['color-contrast', 'image-alt']);
  });
});
