import { describe, expect, test } from 'vitest';
import { render } from '@testing-library/react';
import { usePageTitle } from './usePageTitle';

function Page({ title }: { title: string | null }) {
  usePageTitle(title);
  return null;
}

describe('usePageTitle', () => {
  test('keeps the unread prefix present at each moment', () => {
    document.title = '(3) Quillnest';
    const { rerender, unmount } = render(<Page title="Amis" />);
    expect(document.title).toBe('(3) Amis | Quillnest');
    document.title = '(12) Amis | Quillnest';
    rerender(<Page title="Paramètres" />);
    expect(document.title).toBe('(12) Paramètres | Quillnest');
    document.title = 'Paramètres | Quillnest';
    unmount();
    expect(document.title).toBe('Quillnest');
  });

  test('a parenthesis that is not a count is not a prefix', () => {
    document.title = '(abc) Quillnest';
    render(<Page title="Amis" />);
    expect(document.title).toBe('Amis | Quillnest');
  });

  test('no title leaves the one there, mounted and unmounted', () => {
    document.title = '(2) Amis | Quillnest';
    const { unmount } = render(<Page title={null} />);
    unmount();
    expect(document.title).toBe('(2) Amis | Quillnest');
  });
});
