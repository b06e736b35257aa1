import { describe, expect, test, vi } from 'vitest';
import { act, render, screen, waitFor, within } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MessageInput } from '../messaging/views';
import { useDropGuard } from './useDropGuard';

const png = new File([new Uint8Array(10)], 'capture.png', { type: 'image/png' });
const fileEvent = (type: string) =>
  Object.defineProperty(new Event(type, { bubbles: true, cancelable: true }), 'dataTransfer', {
    value: { items: [{ kind: 'file', getAsFile: () => png }], files: [png], types: ['Files'] },
  });
const dropOn = (target: EventTarget, type = 'drop') => {
  const e = fileEvent(type);
  act(() => void target.dispatchEvent(e));
  return e.defaultPrevented;
};

function Guard() {
  useDropGuard();
  return null;
}

function Page({ composer, thread }: { composer: boolean; thread: boolean }) {
  const common = { serverId: '1', channelId: '7', onSend: vi.fn(), replyTo: null, onCancelReply: vi.fn(), sending: false };
  return (
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <Guard />
      <p>liste des amis</p>
      {composer && <MessageInput {...common} placeholder="Message dans #général" />}
      {thread && (
        <aside data-composer="thread">
          <textarea aria-label="Répondre dans le fil" />
        </aside>
      )}
    </QueryClientProvider>
  );
}

describe('files dropped outside every composer', () => {
  test('a page without composer cancels the drag and the drop, so the engine does not open the file', () => {
    render(<Page composer={false} thread={false} />);
    const text = screen.getByText('liste des amis');
    expect(dropOn(text, 'dragover')).toBe(true);
    expect(dropOn(text)).toBe(true);
  });

  test('with a thread panel open the drop is cancelled and attached nowhere; closed, the main composer takes it', async () => {
    const { rerender } = render(<Page composer={false} thread={false} />);
    // the composer mounts after the guard, as when the user opens a channel
    rerender(<Page composer thread />);
    const pending = () => within(screen.getByRole('textbox', { name: 'Message dans #général' }).closest('.qn-composer') as HTMLElement).queryAllByText('capture.png');
    expect(dropOn(screen.getByText('liste des amis'))).toBe(true);
    await act(async () => {});
    expect(pending()).toHaveLength(0);

    rerender(<Page composer thread={false} />);
    expect(dropOn(screen.getByText('liste des amis'))).toBe(true);
    await waitFor(() => expect(pending()).toHaveLength(1));
  });
});
