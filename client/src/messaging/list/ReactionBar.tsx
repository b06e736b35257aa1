import { memo, useEffect, useRef, useState } from 'react';
import type { ReactionSummary } from '../messageStore';
import type { EmojiMap } from '../markdown';
import { PICKER_EMOJIS } from './listModel';
import type { RowActions } from './MessageRow';
import { ServiceImage } from '../../core/session/ServiceImage';

/** The row of quick reaction emojis. */
export function QuickReactions({ className, onPick }: { className: string; onPick: (emoji: string) => void }) {
  return (
    <div className={className} role="group" aria-label="Choisir une réaction">
      {PICKER_EMOJIS.map((e) => (
        <button key={e} type="button" aria-label={e} onClick={() => onPick(e)}>
          {e}
        </button>
      ))}
    </div>
  );
}

function Chip({ messageId, r, emojis, actions }: { messageId: string; r: ReactionSummary; emojis: EmojiMap | undefined; actions: RowActions }) {
  const prev = useRef(r.count);
  const [bump, setBump] = useState(false);
  const [bounce, setBounce] = useState(false);
  useEffect(() => {
    if (prev.current === r.count) return;
    prev.current = r.count;
    setBump(true);
    const t = setTimeout(() => setBump(false), 200);
    return () => clearTimeout(t);
  }, [r.count]);
  useEffect(() => {
    if (!bounce) return;
    const t = setTimeout(() => setBounce(false), 300);
    return () => clearTimeout(t);
  }, [bounce]);
  // Pointing 300 ms (or holding 450 ms on touch) asks who reacted; a hold eats the tap that ends it.
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const pointer = useRef({ x: 0, y: 0 });
  const held = useRef(false);
  const stop = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => stop, []);
  const wait = (ms: number, touch: boolean) => {
    stop();
    timer.current = setTimeout(() => {
      timer.current = null;
      if (touch) {
        held.current = true;
        navigator.vibrate?.(15);
      }
      actions.showReactors(messageId, r.emoji, pointer.current.x, pointer.current.y);
    }, ms);
  };
  const url = emojis?.[r.emoji];
  const title = r.count >= 2 ? `${r.count} personnes ont réagi` : `${r.count} personne a réagi`;
  return (
    <button
      type="button"
      className={`qn-reaction${r.me ? ' qn-reaction-me' : ''}${bounce ? ' qn-reaction-bounce' : ''}`}
      title={title}
      aria-label={`${r.emoji} — ${r.count} réaction${r.count >= 2 ? 's' : ''}`}
      aria-pressed={r.me}
      onMouseEnter={(e) => {
        pointer.current = { x: e.clientX, y: e.clientY };
        wait(300, false);
      }}
      onMouseMove={(e) => (pointer.current = { x: e.clientX, y: e.clientY })}
      onMouseLeave={stop}
      onTouchStart={(e) => {
        // the row's own long press would open the menu over the tooltip
        e.stopPropagation();
        const t = e.touches[0];
        if (t) pointer.current = { x: t.clientX, y: t.clientY };
        held.current = false;
        wait(450, true);
      }}
      onTouchMove={stop}
      onTouchEnd={stop}
      onTouchCancel={stop}
      onClick={() => {
        if (held.current) {
          held.current = false;
          return;
        }
        setBounce(true);
        actions.toggleReaction(messageId, r.emoji);
      }}
    >
      {url ? <ServiceImage src={url} alt={`:${r.emoji}:`} className="qn-reaction-img" /> : <span>{r.emoji}</span>}
      <span className={bump ? 'qn-reaction-count qn-reaction-bump' : 'qn-reaction-count'}>{r.count}</span>
    </button>
  );
}

function ReactionBarImpl({
  messageId,
  reactions,
  emojis,
  actions,
}: {
  messageId: string;
  reactions: ReactionSummary[];
  emojis: EmojiMap | undefined;
  actions: RowActions;
}) {
  const [picker, setPicker] = useState(false);
  if (reactions.length === 0 && !picker) return null;
  return (
    <div className="qn-reactions">
      {reactions.map((r) => (
        <Chip key={r.emoji} messageId={messageId} r={r} emojis={emojis} actions={actions} />
      ))}
      <button type="button" className="qn-reaction qn-reaction-add" title="Ajouter une réaction" aria-label="Ajouter une réaction" onClick={() => setPicker((v) => !v)}>
        +
      </button>
      {picker && (
        <QuickReactions
          className="qn-reaction-picker"
          onPick={(e) => {
            setPicker(false);
            actions.toggleReaction(messageId, e);
          }}
        />
      )}
    </div>
  );
}

export const ReactionBar = memo(ReactionBarImpl);
