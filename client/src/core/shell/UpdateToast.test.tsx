import { describe, expect, test } from 'vitest';
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Toaster } from 'react-hot-toast';
import { showUpdateToast } from './UpdateToast';

describe('update toast', () => {
  test('shown twice is still one toast; "Plus tard" dismisses it', async () => {
    render(<Toaster />);
    act(() => {
      showUpdateToast();
      showUpdateToast();
    });
    expect(await screen.findAllByRole('button', { name: /Nouvelle version disponible — cliquer pour recharger/ })).toHaveLength(1);
    await userEvent.click(screen.getByRole('button', { name: 'Plus tard' }));
    // The toast library removes a dismissed toast after its one-second exit delay.
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Plus tard' })).not.toBeInTheDocument(), {
      timeout: 4000,
    });
  });
});
