import { describe, expect, test, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import { ContextMenu, clampMenu } from './ContextMenu';

describe('context menu', () => {
  test('a row of choices, entries and separators: a choice runs once and closes the menu; a press outside closes it', () => {
    const react = vi.fn();
    const copy = vi.fn();
    const onClose = vi.fn();
    render(
      <ContextMenu
        x={10}
        y={10}
        label="Actions du message"
        onClose={onClose}
        items={[
          { name: 'Réactions rapides', row: ['👍', '🎉'].map((e) => ({ label: e, name: `Réagir avec ${e}`, action: () => react(e) })) },
          { separator: true },
          { label: 'Copier le lien', action: copy },
          { label: 'Supprimer', danger: true, disabled: true, action: vi.fn() },
        ]}
      />,
    );
    const group = screen.getByRole('group', { name: 'Réactions rapides' });
    expect(group).toContainElement(screen.getByRole('menuitem', { name: 'Réagir avec 👍' }));
    expect(screen.getByRole('menuitem', { name: 'Réagir avec 👍' })).toHaveFocus();
    expect(screen.getByRole('menuitem', { name: 'Supprimer' })).toBeDisabled();
    fireEvent.click(screen.getByRole('menuitem', { name: 'Réagir avec 🎉' }));
    expect(react).toHaveBeenCalledExactlyOnceWith('🎉');
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.mouseDown(document.body);
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(copy).not.toHaveBeenCalled();
  });

  test.each([
    [500, 300, { left: 500, top: 300 }],
    [1250, 300, { left: 1280 - 220 - 8, top: 300 }],
    [-20, 790, { left: 8, top: 800 - 440 - 8 }],
  ])('a %i,%i menu of 220×440 stays 8 px inside a 1280×800 window', (x, y, expected) => {
    expect(clampMenu(x, y, 220, 440, 1280, 800)).toEqual(expected);
  });
});
