import { describe, expect, test, vi } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ConfirmDialogHost } from './ConfirmDialogHost';
import { ask } from './confirm';

function open(options: Parameters<typeof ask>[0]) {
  let answer!: Promise<boolean>;
  act(() => {
    answer = ask(options);
  });
  return answer;
}

describe('confirm dialog', () => {
  test('default buttons, focus on cancel, confirm answers yes', async () => {
    render(<ConfirmDialogHost />);
    const answer = open('Supprimer ce message ?');
    expect(screen.getByRole('alertdialog', { name: 'Supprimer ce message ?' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Annuler' })).toHaveFocus();
    await userEvent.click(screen.getByRole('button', { name: 'Confirmer' }));
    await expect(answer).resolves.toBe(true);
    expect(screen.queryByRole('alertdialog')).not.toBeInTheDocument();
  });

  test('Escape answers no before any other key handler', async () => {
    const other = vi.fn();
    window.addEventListener('keydown', other);
    render(<ConfirmDialogHost />);
    const answer = open({ message: 'Quitter ?', title: 'Quitter le serveur', confirmLabel: 'Quitter', danger: true });
    expect(screen.getByRole('alertdialog', { name: 'Quitter le serveur' })).toBeInTheDocument();
    await userEvent.keyboard('{Escape}');
    await expect(answer).resolves.toBe(false);
    expect(other).not.toHaveBeenCalled();
    window.removeEventListener('keydown', other);
  });

  test('a click on the backdrop answers no, a click inside does not', async () => {
    render(<ConfirmDialogHost />);
    const answer = open('Sûr ?');
    await userEvent.click(screen.getByText('Sûr ?'));
    expect(screen.getByRole('alertdialog')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('alertdialog').parentElement!);
    await expect(answer).resolves.toBe(false);
  });

  test('a new question replaces the open one', async () => {
    render(<ConfirmDialogHost />);
    const first = vi.fn();
    void open('Première ?').then(first);
    const second = open({ message: 'Seconde ?', cancelLabel: 'Non' });
    expect(screen.getByText('Seconde ?')).toBeInTheDocument();
    expect(screen.queryByText('Première ?')).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Non' }));
    await expect(second).resolves.toBe(false);
    expect(first).not.toHaveBeenCalled();
  });
});
