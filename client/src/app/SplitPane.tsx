import { Suspense, lazy, useMemo, useState, type RefObject } from 'react';
import { X } from 'lucide-react';
import { Spinner } from '../shared/Spinner';
import { SPLIT_DEFAULT, splitRatioFromPointer, storedSplitRatio } from '../core/preferences/layout';
import { useSplitStore } from '../core/preferences/splitStore';

const ChannelPage = lazy(() => import('../messaging/ChannelPage'));

export function SplitPane({ mainRef }: { mainRef: RefObject<HTMLElement | null> }) {
  const channelId = useSplitStore((s) => s.splitChannelId);
  const serverId = useSplitStore((s) => s.splitServerId);
  const close = useSplitStore((s) => s.setSplitChannel);
  const [ratio, setRatio] = useState(() => storedSplitRatio(localStorage.getItem('qn_split_ratio')));
  const split = useMemo(() => (channelId && serverId ? { serverId, channelId } : null), [serverId, channelId]);
  if (!split) return null;

  const onPointerDown = (e: React.PointerEvent) => {
    e.preventDefault();
    let current = ratio;
    const move = (ev: PointerEvent) => {
      const rect = mainRef.current?.getBoundingClientRect();
      if (!rect || rect.width <= 0) return;
      current = splitRatioFromPointer(ev.clientX, rect.right, rect.width);
      setRatio(current);
    };
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      localStorage.setItem('qn_split_ratio', String(current));
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };

  return (
    <>
      <div
        className="qn-split-handle"
        role="separator"
        aria-orientation="vertical"
        title="Redimensionner le panneau split (double-clic : 50/50)"
        onPointerDown={onPointerDown}
        onDoubleClick={() => {
          setRatio(SPLIT_DEFAULT);
          localStorage.setItem('qn_split_ratio', '0.5');
        }}
      />
      <aside className="qn-split-pane" style={{ width: `${ratio * 100}%` }} aria-label="Panneau split">
        <button type="button" className="qn-split-close" aria-label="Fermer le panneau split" onClick={() => close(null)}>
          <X size={16} aria-hidden="true" />
        </button>
        <Suspense fallback={<Spinner />}>
          <ChannelPage split={split} />
        </Suspense>
      </aside>
    </>
  );
}
