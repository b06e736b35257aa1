import { describe, expect, test } from 'vitest';
import { renderToStaticMarkup } from 'react-dom/server';
import { App } from './App';

describe('App', () => {
  test('shows the product name and the compiled-in version', () => {
    const html = renderToStaticMarkup(<App />);
    expect(html).toContain('Quillnest');
    expect(html).toContain(__APP_VERSION__);
  });
});
