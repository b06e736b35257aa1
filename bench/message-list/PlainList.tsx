import { useLayoutEffect, useRef, type ComponentType } from 'react';
import { useMessageStore, type Message } from '../../client/src/messaging/messageStore';
import { MessageRow, type MessageRowProps } from '../../client/src/messaging/list/MessageRow';
import { rowFlags } from '../../client/src/messaging/list/listModel';
import { dayLabel, withDefaults } from '../../client/src/messaging/list/timeLabels';

// The row component without its memo wrapper.
const Row = (MessageRow as unknown as { type: ComponentType<MessageRowProps> }).type;
const EMPTY: Message[] = [];
const noop = () => {};

/** Baseline: every row re-rendered on every change, fresh callbacks, keeps its place by height difference. */
export function PlainList({ channelId }: { channelId: string }) {
  const messages = useMessageStore((s) => s.messagesByChannel[channelId] ?? EMPTY);
  const ref = useRef<HTMLDivElement>(null);
  const height = useRef<number | null>(null);
  const firstId = useRef<string | undefined>(undefined);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el || messages.length === 0) return;
    if (height.current === null) el.scrollTop = el.scrollHeight;
    else if (messages[0]?.id !== firstId.current) el.scrollTop += el.scrollHeight - height.current;
    height.current = el.scrollHeight;
    firstId.current = messages[0]?.id;
  }, [messages]);
  const settings = withDefaults(undefined);
  const flags = rowFlags(messages, settings.message_grouping_minutes, null, Date.now());
  const now = new Date();
  return (
    <div className="qn-list-wrap">
      <div ref={ref} className="qn-list" role="log" aria-label="Historique des messages">
        {messages.map((m, i) => (
          <Row
            key={m.id}
            message={m}
            grouped={flags[i]!.grouped}
            dayLabel={flags[i]!.divider && m.created_at ? dayLabel(new Date(m.created_at), now) : null}
            marker={false}
            own={m.author_id === 'u-alice'}
            canDelete={m.author_id === 'u-alice'}
            editing={false}
            highlighted={false}
            animate={false}
            density="normal"
            settings={settings}
            emojis={undefined}
            quick={['👍', '❤️', '😂']}
            actions={{
              toggleReaction: noop,
              addReaction: noop,
              startEdit: noop,
              saveEdit: noop,
              cancelEdit: noop,
              askDelete: noop,
              reply: () => {},
              openThread: () => {},
              pin: () => {},
              copyMarkdown: noop,
              copyLink: noop,
              openMenu: noop,
              openAuthorMenu: noop,
              jumpTo: noop,
              save: noop,
              forward: noop,
              translate: noop,
              closeTranslation: noop,
              remind: noop,
              report: () => {},
              showReactors: noop,
              openImage: noop,
              openEdits: noop,
              openProfile: noop,
              openDoubleBar: noop,
            }}
          />
        ))}
      </div>
    </div>
  );
}
