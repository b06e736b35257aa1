import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, test, vi } from 'vitest';
import { EncryptedComposer } from './EncryptedComposer';

function setup(result: boolean | Promise<boolean> = true, sending = false) {
  const onSend = vi.fn(async () => result);
  render(<EncryptedComposer partnerName="bob" sending={sending} onSend={onSend} />);
  return { onSend, field: screen.getByRole('textbox', { name: 'Message chiffré à @bob' }) as HTMLInputElement, button: screen.getByRole('button', { name: sending ? '…' : 'Envoyer' }) };
}

describe('encrypted composer', () => {
  test('focused on open; Enter sends and clears, Shift+Enter does not send; blank text cannot be sent', async () => {
    const { onSend, field, button } = setup();
    expect(field).toHaveFocus();
    expect(field).toHaveAttribute('placeholder', 'Message chiffré à @bob');
    expect(button).toBeDisabled();
    await userEvent.type(field, '   ');
    expect(button).toBeDisabled();
    await userEvent.clear(field);
    await userEvent.type(field, 'coucou{Shift>}{Enter}{/Shift}');
    expect(onSend).not.toHaveBeenCalled();
    await userEvent.click(button);
    expect(onSend).toHaveBeenCalledTimes(1);
    onSend.mockClear();
    await userEvent.type(field, 'coucou');
    await userEvent.type(field, '{Enter}');
    expect(onSend).toHaveBeenCalledWith('coucou');
    expect(field).toHaveValue('');
  });

  test('a failed send keeps the text', async () => {
    const { onSend, field } = setup(false);
    await userEvent.type(field, 'garde-moi{Enter}');
    expect(onSend).toHaveBeenCalledTimes(1);
    expect(field).toHaveValue('garde-moi');
  });

  test('while a send runs the button shows "…" and is disabled', () => {
    const { button } = setup(true, true);
    expect(button).toBeDisabled();
  });

  test.each([
    ['{Control>}b{/Control}', '**texte**'],
    ['{Control>}i{/Control}', '*texte*'],
    ['{Control>}u{/Control}', '__texte__'],
    ['{Control>}{Shift>}x{/Shift}{/Control}', '~~texte~~'],
  ])('%s formats through the composer’s rules', async (keys, out) => {
    const { field } = setup();
    await userEvent.type(field, keys);
    expect(field).toHaveValue(out);
    // the placeholder word is selected, so typing replaces it
    await userEvent.keyboard('mot');
    expect(field).toHaveValue(out.replace('texte', 'mot'));
  });
});
