import type { Page } from '@playwright/test';

/**
 * Before the page's scripts: the window reports no focus until a test sets `window.__focused`, system notifications are granted and recorded in
 * `window.__notes` as `{ title, body }`, and every AudioContext made (one per sound cue context) counts in
 * `window.__audio`.
 */
export async function recordNotifications(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const w = window as unknown as { __notes: unknown[]; __audio: number; __focused: boolean };
    w.__notes = [];
    w.__audio = 0;
    w.__focused = false;
    document.hasFocus = () => w.__focused;
    class FakeNotification {
      static permission = 'granted';
      static requestPermission = async () => 'granted';
      onclick: (() => void) | null = null;
      constructor(title: string, options?: { body?: string }) {
        w.__notes.push({ title, body: options?.body });
      }
      close() {}
    }
    Object.defineProperty(window, 'Notification', { value: FakeNotification, configurable: true });
    const Real = window.AudioContext;
    window.AudioContext = function (this: unknown) {
      w.__audio++;
      return new Real();
    } as unknown as typeof AudioContext;
  });
}
