import { useEffect, useRef, useState } from 'react';
import { Outlet, useLocation } from 'react-router';
import { useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { Menu } from 'lucide-react';
import { channelRefFromPath, drawerClosesAfter, drawerSwipe, escapeClosesSplit, storedSidebarWidth } from '../core/preferences/layout';
import { OfflineBanner } from '../core/gateway/OfflineBanner';
import { SidebarResizeHandle } from '../core/shell/SidebarResizeHandle';
import { useDrawerStore } from '../core/shell/drawerStore';
import { SplitPane } from './SplitPane';
import { SPLIT_REFUSED, splitAccepts, useSplitStore } from '../core/preferences/splitStore';
import { useNarrowWindow } from '../shared/useNarrowWindow';
import { ChannelSidebar } from '../servers/ChannelSidebar';
import { ServerRail, serverIdFromPath } from '../servers/ServerRail';
import { serverKeys, type ServerDetail } from '../servers';
import { ConversationList } from '../conversations/ConversationList';
import { VoiceConnectionPanel } from '../voice';
import { UserBar } from './UserBar';
import { afterFirstPaintWhenIdle, browserIdleEnv } from './idlePrefetch';
import { createCollectorNudge } from './collectorNudge';
import { isDesktopHost } from '../core/session/env';
import './MainLayout.css';

export function MainLayout() {
  const location = useLocation();
  const narrow = useNarrowWindow();
  const [sidebarWidth, setSidebarWidth] = useState(() => storedSidebarWidth(localStorage.getItem('qn_sidebar_width')));
  const drawerOpen = useDrawerStore((s) => s.drawerOpen);
  const setDrawerOpen = useDrawerStore((s) => s.setDrawerOpen);
  const pageHasOpener = useDrawerStore((s) => s.pageOpeners > 0);
  const mainRef = useRef<HTMLElement>(null);
  const touch = useRef<{ x: number; y: number; startX: number } | null>(null);
  const serverId = serverIdFromPath(location.pathname);
  const pathRef = useRef(location.pathname);
  pathRef.current = location.pathname;
  const queryClient = useQueryClient();

  // After each navigation the drawer closes, except towards a server root or when the move was automatic.
  useEffect(() => {
    if (drawerClosesAfter(location.pathname, location.state)) setDrawerOpen(false);
  }, [location.key, location.pathname, location.state, setDrawerOpen]);
  useEffect(() => () => setDrawerOpen(false), [setDrawerOpen]);

  // Signed in, the next page is most likely a channel or a conversation: fetch their code once the shell has painted.
  useEffect(
    () =>
      typeof window.requestAnimationFrame === 'function'
        ? afterFirstPaintWhenIdle([() => import('../messaging/ChannelPage'), () => import('../conversations/DMPage')], browserIdleEnv())
        : undefined,
    [],
  );

  // In the host's engine, pages left behind wait for a full collection that may not come for hours.
  const [collectorNudge] = useState(() => (isDesktopHost() ? createCollectorNudge(browserIdleEnv()) : null));
  useEffect(() => () => collectorNudge?.dispose(), [collectorNudge]);
  useEffect(() => collectorNudge?.moved(), [collectorNudge, location.pathname]);

  useEffect(() => {
    const toggle = () => {
      const split = useSplitStore.getState();
      const ref = split.splitChannelId ? null : channelRefFromPath(pathRef.current);
      // the page shows this channel, so its server is cached
      const type = ref ? queryClient.getQueryData<ServerDetail>(serverKeys.server(ref.serverId))?.channels.find((c) => c.id === ref.channelId)?.type : undefined;
      if (!splitAccepts(type)) return void toast.error(SPLIT_REFUSED, { id: 'split-refused' });
      split.toggleSplit(pathRef.current);
    };
    const onKey = (e: KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && e.shiftKey && e.key.toLowerCase() === 's') {
        e.preventDefault();
        toggle();
      } else if (e.key === 'Escape' && useSplitStore.getState().splitChannelId && escapeClosesSplit()) {
        useSplitStore.getState().setSplitChannel(null);
      }
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('quillnest:toggle-split', toggle);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('quillnest:toggle-split', toggle);
    };
  }, [queryClient]);

  const onTouchStart = (e: React.TouchEvent) => {
    const t = e.touches[0];
    if (!t) return;
    const left = mainRef.current?.getBoundingClientRect().left ?? 0;
    touch.current = { x: t.clientX, y: t.clientY, startX: t.clientX - left };
  };
  const onTouchEnd = (e: React.TouchEvent) => {
    const start = touch.current;
    const t = e.changedTouches[0];
    touch.current = null;
    if (!narrow || !start || !t) return;
    const swipe = drawerSwipe(drawerOpen, start.startX, t.clientX - start.x, t.clientY - start.y);
    if (swipe) setDrawerOpen(swipe === 'open');
  };

  return (
    <div className={`qn-layout${narrow ? ' qn-narrow' : ''}${drawerOpen ? ' qn-drawer-open' : ''}`} onTouchStart={onTouchStart} onTouchEnd={onTouchEnd}>
      <OfflineBanner />
      <a className="qn-skip-link" href="#qn-main">
        Passer au contenu principal
      </a>
      {narrow && drawerOpen && <div className="qn-drawer-backdrop" onClick={() => setDrawerOpen(false)} />}
      <nav className="qn-nav" aria-label="Navigation principale">
        <div className="qn-server-rail">
          <ServerRail />
        </div>
        <div className="qn-nav-column" style={narrow ? undefined : { width: sidebarWidth }}>
          <div className="qn-nav-list">{serverId ? <ChannelSidebar key={serverId} serverId={serverId} /> : <ConversationList />}</div>
          <VoiceConnectionPanel />
          <UserBar />
        </div>
        {!narrow && <SidebarResizeHandle width={sidebarWidth} onChange={setSidebarWidth} />}
      </nav>
      <main id="qn-main" className="qn-main" ref={mainRef} tabIndex={-1}>
        {narrow && !pageHasOpener && (
          <button type="button" className="qn-drawer-button" aria-label="Ouvrir la navigation" onClick={() => setDrawerOpen(true)}>
            <Menu size={20} aria-hidden="true" />
          </button>
        )}
        <div className="qn-main-page">
          <Outlet />
        </div>
        {!narrow && <SplitPane mainRef={mainRef} />}
      </main>
    </div>
  );
}
