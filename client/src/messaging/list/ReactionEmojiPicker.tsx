import { useRef } from 'react';
import { useDismiss } from '../../shared/useDismiss';
import { useNarrowWindow } from '../../shared/useNarrowWindow';
import { EmojiPicker } from '../pickers/EmojiPicker';

const MARGIN = 8;
const WIDTH = 352;
const HEIGHT = 420;

interface Props {
  x: number;
  y: number;
  serverId: string;
  onPick: (emoji: string) => void;
  onClose: () => void;
}

/** The emoji picker behind "Plus de réactions", at the pointer and kept inside the window. */
export function ReactionEmojiPicker({ x, y, serverId, onPick, onClose }: Props) {
  const ref = useRef<HTMLDivElement>(null);
  const narrow = useNarrowWindow();
  useDismiss(ref, onClose);
  const left = Math.max(MARGIN, Math.min(x, window.innerWidth - WIDTH - MARGIN));
  const top = Math.max(MARGIN, Math.min(y, window.innerHeight - HEIGHT - MARGIN));
  return (
    <div ref={ref} className={narrow ? undefined : 'qn-reaction-emoji-picker'} style={narrow ? undefined : { left, top }}>
      <EmojiPicker serverId={serverId || undefined} label="Plus de réactions" onPick={onPick} onClose={onClose} />
    </div>
  );
}

export default ReactionEmojiPicker;
