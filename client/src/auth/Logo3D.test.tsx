import { describe, expect, test, vi } from 'vitest';
import { render, waitFor } from '@testing-library/react';
import { Logo3D } from './Logo3D';

const stop = vi.fn();
const startLogoScene = vi.fn((..._args: unknown[]) => stop);
vi.mock('./logoScene', () => ({ startLogoScene: (...args: unknown[]) => startLogoScene(...args) }));

describe('Logo3D', () => {
  test('without WebGL the scene module is never loaded', async () => {
    render(<Logo3D size={56} />);
    await new Promise((r) => setTimeout(r, 20));
    expect(startLogoScene).not.toHaveBeenCalled();
  });

  test('with WebGL the scene starts on its canvas and stops on unmount', async () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({} as RenderingContext);
    const { container, unmount } = render(<Logo3D size={56} />);
    const canvas = container.querySelector('canvas')!;
    expect(canvas).toHaveAttribute('aria-hidden', 'true');
    await waitFor(() => expect(startLogoScene).toHaveBeenCalledWith(canvas, 56));
    unmount();
    expect(stop).toHaveBeenCalledTimes(1);
  });
});
