import { useState } from 'react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Onboarding } from './Onboarding';

/** A page with a button that opens the introduction, as a first sign-in would over whatever had focus. */
function Page({ onDone }: { onDone: () => void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Ouvrir
      </button>
      {open && (
        <Onboarding
          onDone={() => {
            onDone();
            setOpen(false);
          }}
        />
      )}
    </>
  );
}

async function openIntro() {
  const onDone = vi.fn();
  render(<Page onDone={onDone} />);
  await userEvent.click(screen.getByRole('button', { name: 'Ouvrir' }));
  expect(screen.getByRole('dialog', { name: 'Bienvenue sur Quillnest' })).toBeInTheDocument();
  expect(screen.getByRole('button', { name: 'Suivant' })).toHaveFocus();
  return onDone;
}

describe('first-run introduction', () => {
  afterEach(() => localStorage.clear());

  test.each([
    ['Escape', () => userEvent.keyboard('{Escape}')],
    ['Passer', () => userEvent.click(screen.getByRole('button', { name: 'Passer' }))],
    [
      'Commencer, at the last step',
      async () => {
        for (let i = 0; i < 3; i++) await userEvent.click(screen.getByRole('button', { name: 'Suivant' }));
        expect(screen.getByRole('dialog', { name: "C'est parti !" })).toBeInTheDocument();
        await userEvent.click(screen.getByRole('button', { name: 'Commencer' }));
      },
    ],
  ])('closes with %s, is not shown again, and focus returns where it was', async (_, close) => {
    const onDone = await openIntro();
    await close();
    expect(onDone).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(localStorage.getItem('qn_onboarding_done')).toBe('true');
    expect(screen.getByRole('button', { name: 'Ouvrir' })).toHaveFocus();
  });

  test('Escape reaches no handler of the page under it; other keys leave it open', async () => {
    const page = vi.fn();
    window.addEventListener('keydown', page);
    try {
      const onDone = await openIntro();
      await userEvent.keyboard('a');
      expect(screen.getByRole('dialog')).toBeInTheDocument();
      expect(onDone).not.toHaveBeenCalled();
      page.mockClear();
      await userEvent.keyboard('{Escape}');
      expect(onDone).toHaveBeenCalledTimes(1);
      expect(page).not.toHaveBeenCalled();
    } finally {
      window.removeEventListener('keydown', page);
    }
  });
});
