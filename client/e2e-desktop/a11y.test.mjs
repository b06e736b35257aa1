// The main screens inside the real desktop host, audited with the same axe-core rules and rows as in Chromium.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { desktopSuite, signIn } from './harness.mjs';
import { auditControl, auditRoute, describe, ROUTES } from '../e2e/axeAudit.mjs';

const suite = desktopSuite();
const rows = ROUTES.filter((r) => r.desktop);

test('the main screens show no WCAG 2 A or AA violation in the host', async (t) => {
  assert.ok(rows.some((r) => !r.signedIn) && rows.some((r) => r.signedIn), 'rows before and after signing in');
  await suite.withHost(async (host) => {
    const evaluate = (expression) => host.execAsync(`return await (${expression});`);
    const audit = async (row) => {
      const r = await auditRoute(evaluate, row);
      assert.deepEqual(describe(r.violations), [], `${row.name}: violations`);
      assert.ok(r.passes > 10, `${row.name}: ${r.passes} rules passed`);
    };
    await host.waitForPath('/login');
    for (const row of rows.filter((r) => !r.signedIn)) await t.test(row.name, () => audit(row));
    await signIn(host, 'alice');
    for (const row of rows.filter((r) => r.signedIn)) await t.test(row.name, () => audit(row));

    await t.test('the audit faults planted markup', async () => {
      assert.deepEqual(await auditControl(evaluate), ['color-contrast', 'image-alt']);
    });
  });
});
