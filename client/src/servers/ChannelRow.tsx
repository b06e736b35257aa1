import { Archive, AtSign, BellOff, Eye, EyeOff, GripVertical, Lock, MicOff, MonitorUp, PenLine, Settings, Sparkles, Timer, Video } from 'lucide-react';
import { MediaAvatar as Avatar } from '../core/session/MediaAvatar';
import { TypingDots } from '../shared/TypingDots';
import { useLongPress } from '../shared/useLongPress';
import { countBadge, slowmodeLabel } from './channelGroups';
import { iconOf } from './channelTypes';
import { isTextLike, isVoiceLike, type Channel } from './types';
import type { LiveStream, RoomParticipant } from '../voice';

interface Props {
  channel: Channel;
  open: boolean;
  gate: boolean;
  unread: number;
  muted: boolean;
  mentioned: boolean;
  /** someone types in this channel */
  typing: boolean;
  /** a draft is stored for this channel */
  draft: boolean;
  /** who is in this voice channel */
  participants: RoomParticipant[];
  /** screens shared live in this voice channel */
  streams: LiveStream[];
  /** I am connected to this voice channel */
  connected: boolean;
  dragOver: boolean;
  dragging: boolean;
  onOpen: () => void;
  onPoint: () => void;
  onMiddle: () => void;
  onMenu: (x: number, y: number, touch: boolean) => void;
  onArchive: () => void;
  onToggleHidden: () => void;
  onSettings: () => void;
  onDragStart: () => void;
  onDragOver: () => void;
  onDrop: () => void;
  onDragEnd: () => void;
}

export function ChannelRow(p: Props) {
  const c = p.channel;
  const Icon = iconOf(c.type);
  const textLike = isTextLike(c.type);
  const hold = useLongPress((x, y) => p.onMenu(x, y, true));
  const showUnread = textLike && !p.open && !p.muted && p.unread > 0;
  const cls = ['qn-channel', p.open && 'qn-channel-open', showUnread && 'qn-channel-unread', p.dragOver && 'qn-channel-dragover', p.dragging && 'qn-channel-dragging']
    .filter(Boolean)
    .join(' ');
  return (
    <li
      className={cls}
      draggable={p.gate}
      onDragStart={p.gate ? p.onDragStart : undefined}
      onDragOver={(e) => {
        e.preventDefault();
        p.onDragOver();
      }}
      onDrop={(e) => {
        e.preventDefault();
        e.stopPropagation();
        p.onDrop();
      }}
      onDragEnd={p.onDragEnd}
      onContextMenu={(e) => {
        e.preventDefault();
        p.onMenu(e.clientX, e.clientY, false);
      }}
      {...hold}
    >
      <button
        type="button"
        className="qn-channel-main"
        aria-current={p.open ? 'page' : undefined}
        onClick={p.onOpen}
        onPointerEnter={textLike && !p.open ? p.onPoint : undefined}
        onAuxClick={(e) => {
          if (e.button === 1) {
            e.preventDefault();
            p.onMiddle();
          }
        }}
      >
        {isVoiceLike(c.type) && c.voice_password_hash && <Lock size={12} aria-label="Protégé par mot de passe" />}
        {c.is_auto_create && <Sparkles size={12} aria-label="Création automatique" />}
        {c.is_temporary && !c.is_auto_create && <Timer size={12} aria-label="Temporaire" />}
        <Icon size={18} aria-hidden="true" className="qn-channel-icon" />
        <span className="qn-channel-name">{c.name}</span>
        {textLike && !p.open && p.typing && <TypingDots />}
        {textLike && !p.open && p.draft && <PenLine size={12} className="qn-channel-draft" aria-label="Brouillon en attente" />}
        {textLike && (c.slowmode_delay ?? 0) > 0 && (
          <span className="qn-channel-slow" title={`Mode lent: ${c.slowmode_delay}s`}>
            {slowmodeLabel(c.slowmode_delay!)}
          </span>
        )}
        {!textLike && (p.streams.length > 0 || p.participants.some((u) => u.video || u.screen)) && <span className="qn-channel-live">LIVE</span>}
        {!textLike && (c.user_limit ?? 0) > 0 && <span className="qn-channel-limit">{`${p.participants.length}/${c.user_limit}`}</span>}
        {!textLike && p.connected && <span className="qn-channel-connected" aria-label="Connecté" />}
        {p.muted && <BellOff size={12} aria-label="En sourdine" />}
        {textLike && !p.open && p.mentioned && <AtSign size={12} aria-label="@" />}
        {showUnread && <span className="qn-channel-badge">{countBadge(p.unread)}</span>}
      </button>
      <span className="qn-channel-actions">
        {p.gate && (
          <span className="qn-channel-handle" title="Réordonner" aria-hidden="true">
            <GripVertical size={14} />
          </span>
        )}
        {p.gate && !c.archived && (
          <button type="button" title="Paramètres du canal" aria-label="Paramètres du canal" onClick={p.onSettings}>
            <Settings size={14} aria-hidden="true" />
          </button>
        )}
        {p.gate && !c.archived && (
          <button type="button" title="Archiver ce canal" aria-label="Archiver ce canal" onClick={p.onArchive}>
            <Archive size={14} aria-hidden="true" />
          </button>
        )}
        <button
          type="button"
          title={c.hidden ? 'Afficher ce canal' : 'Masquer ce canal'}
          aria-label={c.hidden ? 'Afficher ce canal' : 'Masquer ce canal'}
          onClick={p.onToggleHidden}
        >
          {c.hidden ? <Eye size={14} aria-hidden="true" /> : <EyeOff size={14} aria-hidden="true" />}
        </button>
      </span>
      {isVoiceLike(c.type) && (p.participants.length > 0 || p.streams.length > 0) && (
        <ul className="qn-voice-members" aria-label={`Participants de ${c.name}`}>
          {p.participants.map((u) => (
            <li key={u.userId} className="qn-voice-member">
              <Avatar name={u.username} src={u.avatar} size={20} />
              <span className="qn-voice-member-name">{u.username}</span>
              {u.muted && <MicOff size={12} aria-label="Micro coupé" />}
              {u.screen && <MonitorUp size={12} aria-label="Partage d'écran" />}
              {u.video && <Video size={12} aria-label="Caméra active" />}
            </li>
          ))}
          {p.streams.map((s) => (
            <li key={`live-${s.userId}`}>
              <button type="button" className="qn-voice-live" title={`Regarder le live de ${s.username}`} onClick={p.onOpen}>
                {`${s.username} est en live`}
              </button>
            </li>
          ))}
        </ul>
      )}
    </li>
  );
}
