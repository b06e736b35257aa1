import { useLayoutEffect, useRef, useState } from 'react';
import type { Reactor } from '../messageApi';
import { useDismiss } from '../../shared/useDismiss';
import { ServiceImage } from '../../core/session/ServiceImage';


const MARGIN = 8;

/** Above the pointer, below it when less than 8 px remain above; always 8 px inside the window. */
export function placeTooltip(x: number, y: number, w: number, h: number, winW: number, winH: number) {
  const above = y - h - MARGIN;
  const top = above < MARGIN ? y + MARGIN : above;
  return {
    left: Math.max(MARGIN, Math.min(x - w / 2, winW - w - MARGIN)),
    top: Math.max(MARGIN, Math.min(top, winH - h - MARGIN)),
  };
}

export const reactionCountLabel = (emoji: string, n: number) => `${emoji} — ${n} réaction${n >= 2 ? 's' : ''}`;

export function ReactorsTooltip(props: { emoji: string; users: Reactor[]; x: number; y: number; onClose: () => void }) {
  const { emoji, users, x, y, onClose } = props;
  const ref = useRef<HTMLDivElement>(null);
  const [pos, setPos] = useState({ left: x, top: y });
  useLayoutEffect(() => {
    const r = ref.current?.getBoundingClientRect();
    setPos(placeTooltip(x, y, r?.width ?? 0, r?.height ?? 0, window.innerWidth, window.innerHeight));
  }, [x, y, users.length]);
  useDismiss(ref, onClose);
  return (
    <div ref={ref} className="qn-reactors" role="tooltip" aria-label={reactionCountLabel(emoji, users.length)} style={{ left: pos.left, top: pos.top }}>
      <div className="qn-reactors-title">{reactionCountLabel(emoji, users.length)}</div>
      <ul>
        {users.map((u) => (
          <li key={u.user_id}>
            <span className="qn-reactors-avatar" aria-hidden="true">
              {u.avatar ? <ServiceImage src={u.avatar} alt="" loading="lazy" /> : (u.username || '?').charAt(0).toUpperCase()}
            </span>
            {u.username}
          </li>
        ))}
      </ul>
    </div>
  );
}

export const DOUBLE_CLICK_EMOJIS = ['👍', '❤️', '😂', '🎉', '🔥'];

export const placeDoubleBar = (x: number, y: number, winW: number) => ({
  left: Math.max(MARGIN, Math.min(x - 80, winW - 200)),
  top: Math.max(MARGIN, y - 48),
});

export function DoubleClickBar(props: { x: number; y: number; onPick: (emoji: string) => void }) {
  const pos = placeDoubleBar(props.x, props.y, window.innerWidth);
  return (
    <div className="qn-double-bar" role="group" aria-label="Réactions rapides" style={pos}>
      {DOUBLE_CLICK_EMOJIS.map((e) => (
        <button key={e} type="button" aria-label={`Réagir avec ${e}`} onClick={() => props.onPick(e)}>
          {e}
        </button>
      ))}
    </div>
  );
}
