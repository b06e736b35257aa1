import { setupServer } from 'msw/node';
import { afterAll, afterEach, beforeAll } from 'vitest';

/** One interception server per test file; each test adds its own handlers. */
export function mockService() {
  const server = setupServer();
  beforeAll(() => server.listen({ onUnhandledRequest: 'error' }));
  afterEach(() => server.resetHandlers());
  afterAll(() => server.close());
  return server;
}

export function enterDesktopHost() {
  (window as { __QUILLNEST__?: unknown }).__QUILLNEST__ = {};
}
