import { lazy, Suspense, useCallback, useRef, useState } from 'react';
import { Link } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { Activity, AtSign, BellOff, BellRing, Headphones, HeadphoneOff, Mic, MicOff, Settings, Shield } from 'lucide-react';
import client from '../core/session/client';
import { useAuthStore } from '../core/session/authStore';
import { usePresenceStore } from '../core/gateway/presenceStore';
import { useNarrowWindow } from '../shared/useNarrowWindow';
import { useDismiss } from '../shared/useDismiss';
import { countBadge } from '../shared/countBadge';
import { mentionsQuery } from '../messaging';
import { useVoiceStore } from '../voice';
import { STATUS_LABELS, userBarLine } from './userBarModel';
import { ActivityPanelHost } from './ActivityPanelHost';
import './UserBar.css';

// Both popovers load on first use: the bar itself is on the first-load path.
const StatusPopover = lazy(() => import('./StatusPopover'));
const MentionsPanel = lazy(() => import('../messaging/mentions/MentionsPanel').then((m) => ({ default: m.MentionsPanel })));

/** Asks the activity panel (drawn elsewhere) to open or close. */
export const ACTIVITY_TOGGLE_EVENT = 'quillnest:toggle-activity';

function FocusButton() {
  const on = useAuthStore((s) => s.user?.focus_mode === true);
  const [busy, setBusy] = useState(false);
  const flip = async () => {
    setBusy(true);
    try {
      const { data } = await client.patch<{ focus_mode?: boolean }>('/user/focus-mode', { enabled: !on });
      const focus = typeof data?.focus_mode === 'boolean' ? data.focus_mode : !on;
      useAuthStore.getState().updateMe({ focus_mode: focus });
      toast.success(focus ? 'Mode focus activé 🔕' : 'Mode focus désactivé 🔔');
    } catch {
      toast.error('Erreur');
    } finally {
      setBusy(false);
    }
  };
  const title = on ? 'Mode focus actif — cliquer pour désactiver' : 'Activer mode focus (muet notifications)';
  return (
    <button type="button" className={`qn-ub-icon${on ? ' qn-ub-on' : ''}`} title={title} aria-label={title} aria-pressed={on} disabled={busy} onClick={() => void flip()}>
      {on ? <BellOff size={18} aria-hidden="true" /> : <BellRing size={18} aria-hidden="true" />}
    </button>
  );
}

function MentionsBell() {
  const narrow = useNarrowWindow();
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  const { data: mentions = [] } = useQuery({ ...mentionsQuery(), refetchInterval: 30_000, refetchIntervalInBackground: false });
  const count = Array.isArray(mentions) ? mentions.length : 0;
  return (
    <div ref={box} className="qn-ub-anchor">
      <button type="button" className="qn-ub-icon" title={`Mentions (${count})`} aria-label={`Mentions (${count})`} aria-expanded={open} onClick={() => setOpen((v) => !v)}>
        <AtSign size={18} aria-hidden="true" />
        {count > 0 && <span className="qn-ub-badge">{countBadge(count)}</span>}
      </button>
      {open && (narrow ? <MentionsSheet onClose={close} /> : <MentionsPopover anchor={box} onClose={close} />)}
    </div>
  );
}

function MentionsPopover({ anchor, onClose }: { anchor: React.RefObject<HTMLDivElement | null>; onClose: () => void }) {
  useDismiss(anchor, onClose);
  return (
    <div className="qn-ub-popover qn-ub-mentions">
      <Suspense fallback={null}>
        <MentionsPanel onClose={onClose} />
      </Suspense>
    </div>
  );
}

function MentionsSheet({ onClose }: { onClose: () => void }) {
  return (
    <div className="qn-ub-sheet-backdrop" data-testid="mentions-sheet-backdrop" onClick={(e) => e.target === e.currentTarget && onClose()}>
      <div className="qn-ub-sheet" role="dialog" aria-label="Mentions récentes">
        <Suspense fallback={null}>
          <MentionsPanel onClose={onClose} />
        </Suspense>
      </div>
    </div>
  );
}

function VoiceButtons() {
  const joined = useVoiceStore((s) => s.joined);
  const muted = useVoiceStore((s) => s.muted);
  const deafened = useVoiceStore((s) => s.deafened);
  const away = 'Pas dans un canal vocal';
  const micTitle = !joined ? away : muted ? 'Réactiver le micro (Ctrl+Shift+M)' : 'Couper le micro (Ctrl+Shift+M)';
  const soundTitle = !joined ? away : deafened ? 'Réactiver le son (Ctrl+Shift+D)' : 'Couper le son (Ctrl+Shift+D)';
  return (
    <>
      <button type="button" className="qn-ub-icon" title={micTitle} aria-label={micTitle} disabled={!joined} onClick={() => useVoiceStore.getState().toggleMute()}>
        {joined && muted ? <MicOff size={18} aria-hidden="true" /> : <Mic size={18} aria-hidden="true" />}
      </button>
      <button type="button" className="qn-ub-icon" title={soundTitle} aria-label={soundTitle} disabled={!joined} onClick={() => useVoiceStore.getState().toggleDeafen()}>
        {joined && deafened ? <HeadphoneOff size={18} aria-hidden="true" /> : <Headphones size={18} aria-hidden="true" />}
      </button>
    </>
  );
}

/** The bottom of the sidebar: who I am, my status, and the quick switches. */
export function UserBar() {
  const user = useAuthStore((s) => s.user);
  const presence = usePresenceStore((s) => (user ? s.getStatus(user.id) : 'offline'));
  const [statusOpen, setStatusOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const closeStatus = useCallback(() => setStatusOpen(false), []);
  if (!user) return <div className="qn-user-bar qn-ub" />;
  // The dot follows the gateway's presence: it tells that the live connection is up.
  const status = presence;
  const line = userBarLine(user);
  return (
    <div className="qn-user-bar qn-ub">
      <div ref={box} className="qn-ub-anchor qn-ub-who">
        <span className={`qn-status-dot qn-status-${status}`} role="img" aria-label={STATUS_LABELS[status]} title={STATUS_LABELS[status]} />
        <button type="button" className="qn-ub-me" aria-expanded={statusOpen} aria-haspopup="dialog" title="Changer de statut" onClick={() => setStatusOpen((v) => !v)}>
          <span className="qn-ub-text">
            <span className="qn-user-name">{user.username}</span>
            <span className="qn-ub-line" data-sensitive={line.startsWith('#') && !user.custom_status ? 'blur' : undefined}>
              {line}
            </span>
          </span>
        </button>
        {statusOpen && (
          <Suspense fallback={null}>
            <StatusPopover anchor={box} onClose={closeStatus} />
          </Suspense>
        )}
      </div>
      <div className="qn-ub-actions">
        <FocusButton />
        <MentionsBell />
        <VoiceButtons />
        <button type="button" className="qn-ub-icon" title="Activité récente" aria-label="Activité récente" onClick={() => window.dispatchEvent(new Event(ACTIVITY_TOGGLE_EVENT))}>
          <Activity size={18} aria-hidden="true" />
        </button>
        <Link to="/admin" className="qn-ub-icon" title="Dashboard Admin" aria-label="Dashboard Admin">
          <Shield size={18} aria-hidden="true" />
        </Link>
        <Link to="/settings" className="qn-ub-icon" title="Paramètres (Ctrl+,)" aria-label="Paramètres">
          <Settings size={18} aria-hidden="true" />
        </Link>
        <ActivityPanelHost event={ACTIVITY_TOGGLE_EVENT} />
      </div>
    </div>
  );
}
