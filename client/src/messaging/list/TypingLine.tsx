import { TypingDots } from '../../shared/TypingDots';
import { typingLine } from '../channelModel';
import { useMessageStore } from '../messageStore';

interface Props {
  channelId: string;
  /**
   * `list`: after the last row, only while someone types, naming at most two.
   * `channel`: the channel view's line under the list, a live region that keeps its place.
   */
  placement: 'list' | 'channel';
}

function listWording(names: string[]): string | null {
  if (names.length === 0) return null;
  if (names.length === 1) return `${names[0]} est en train d'écrire...`;
  return `${names.slice(0, 2).join(', ')} sont en train d'écrire...`;
}

/** Who is typing in the channel, from the store; only this line draws again when that changes. */
export function TypingLine({ channelId, placement }: Props) {
  const typing = useMessageStore((s) => s.typing[channelId]);
  const names = Object.values(typing ?? {});
  if (placement === 'channel') {
    const text = typingLine(names);
    return (
      <div className="qn-typing-line" aria-live="polite">
        {text && (
          <>
            <TypingDots />
            {text}
          </>
        )}
      </div>
    );
  }
  const text = listWording(names);
  return text ? (
    <div className="qn-list-typing">
      <TypingDots />
      {text}
    </div>
  ) : null;
}
