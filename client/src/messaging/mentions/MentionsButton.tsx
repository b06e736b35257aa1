import { useEffect, useRef, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Bell } from 'lucide-react';
import { messageKeys } from '../queryKeys';
import { countBadge } from '../../shared/countBadge';
import { fetchMentions } from './mentions';
import { MentionsPanel } from './MentionsPanel';


/** The user bar's bell: the number of recent mentions, and the panel that lists them. */
export function MentionsButton() {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const { data: mentions = [] } = useQuery({
    queryKey: messageKeys.userMentions(),
    queryFn: fetchMentions,
    refetchInterval: 30_000,
    refetchIntervalInBackground: false,
  });

  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      if (!box.current?.contains(e.target as Node)) setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && setOpen(false);
    document.addEventListener('mousedown', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  return (
    <div ref={box} className="qn-mentions-anchor">
      <button
        type="button"
        className="qn-mentions-bell"
        title={`Mentions (${mentions.length})`}
        aria-label={`Mentions (${mentions.length})`}
        aria-expanded={open}
        onClick={() => setOpen((v) => !v)}
      >
        <Bell size={18} aria-hidden="true" />
        {mentions.length > 0 && <span className="qn-mentions-badge">{countBadge(mentions.length)}</span>}
      </button>
      {open && (
        <div className="qn-mentions-popover">
          <MentionsPanel onClose={() => setOpen(false)} />
        </div>
      )}
    </div>
  );
}
