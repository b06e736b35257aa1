import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach, beforeEach } from 'vitest';
import { sessionTiming } from '../core/session/authStore';

// findBy*/waitFor give up after 1 s by default, which a loaded two-core machine can exceed.
configure({ asyncUtilTimeout: 5000 });

// jsdom has neither of these; react-hot-toast and the layout read matchMedia, the logo asks for WebGL.
if (!window.matchMedia) {
  window.matchMedia = (query: string) =>
    ({
      matches: false,
      media: query,
      onchange: null,
      addEventListener: () => {},
      removeEventListener: () => {},
      addListener: () => {},
      removeListener: () => {},
      dispatchEvent: () => false,
    }) as MediaQueryList;
}
HTMLCanvasElement.prototype.getContext = (() => null) as typeof HTMLCanvasElement.prototype.getContext;

// No second look at /users/me unless a test asks for it: most tests answer once.
beforeEach(() => {
  sessionTiming.fetchMeRetryMs = [];
});

afterEach(() => {
  cleanup();
  localStorage.clear();
  sessionStorage.clear();
  delete (window as { __QUILLNEST__?: unknown }).__QUILLNEST__;
});
