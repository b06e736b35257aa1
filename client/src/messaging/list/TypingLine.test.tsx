import { afterEach, describe, expect, test } from 'vitest';
import { act, render } from '@testing-library/react';
import { useMessageStore } from '../messageStore';
import { TypingLine } from './TypingLine';

const CH = 'c1';
const typing = (...names: string[]) => names.forEach((name, i) => useMessageStore.getState().setTyping(CH, `u${i}`, name));

afterEach(() => useMessageStore.getState().reset());

describe('typing line', () => {
  test.each<[string[], string | null, string]>([
    [[], null, ''],
    [['ana'], "ana est en train d'écrire...", "ana est en train d'écrire…"],
    [['ana', 'bo'], "ana, bo sont en train d'écrire...", 'ana, bo écrivent…'],
    [['ana', 'bo', 'cy'], "ana, bo sont en train d'écrire...", 'ana, bo, cy écrivent…'],
    [['ana', 'bo', 'cy', 'di'], "ana, bo sont en train d'écrire...", 'Plusieurs personnes écrivent…'],
  ])('%j typing: in the list %j, under it %j', (names, inList, underList) => {
    typing(...names);
    useMessageStore.getState().setTyping('other', 'u9', 'zoé');
    const list = render(<TypingLine channelId={CH} placement="list" />);
    expect(list.container.textContent || null).toBe(inList);
    const channel = render(<TypingLine channelId={CH} placement="channel" />);
    const region = channel.container.querySelector('[aria-live="polite"]');
    expect(region?.textContent).toBe(underList);
  });

  test('follows the store as people start and stop', () => {
    const { container } = render(<TypingLine channelId={CH} placement="list" />);
    expect(container).toBeEmptyDOMElement();
    act(() => typing('ana'));
    expect(container).toHaveTextContent("ana est en train d'écrire...");
    act(() => useMessageStore.getState().clearTyping(CH, 'u0'));
    expect(container).toBeEmptyDOMElement();
  });
});
