import { useCallback, useEffect, useMemo, useReducer, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { Hand, Maximize2, Mic, MicOff, MonitorUp, MonitorX, PhoneOff, Smile, Video, VideoOff, Volume2, VolumeX } from 'lucide-react';
import { useGatewayStore } from '../core/gateway/gateway';
import { useAuthStore } from '../core/session/authStore';
import { MediaAvatar as Avatar } from '../core/session/MediaAvatar';
import { LAYOUTS, REACTION_EMOJI, focusCompanion, formatElapsed, gridColumns, largeTile, qualityOf, speakingTimeText, tickSpeaking, tileKey, type Layout, type Quality, type TileRef } from './layouts';
import { AudioStrip } from './AudioStrip';
import { recognitionCtor, startCaptions, type Captions } from './captions';
import { useSpeaking } from './useSpeaking';
import { peerConnections, useVoiceStore } from './voiceStore';

/** Re-renders when tracks come and go in the stream (a camera turned on later lands in the same stream). */
function useTracks(stream: MediaStream | null | undefined) {
  const [, bump] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    if (!stream) return;
    stream.addEventListener('addtrack', bump);
    stream.addEventListener('removetrack', bump);
    return () => {
      stream.removeEventListener('addtrack', bump);
      stream.removeEventListener('removetrack', bump);
    };
  }, [stream]);
}

interface TileData extends TileRef {
  label: string;
  name: string;
  avatar: string | null;
  stream: MediaStream | null;
  video: boolean;
  muted: boolean;
  screen: boolean;
}

interface TileProps {
  t: TileData;
  hand: boolean;
  blur: boolean;
  onSpeaking: (userId: string, speaking: boolean) => void;
  onEnlarge: (stream: MediaStream, label: string) => void;
  onSelect?: () => void;
  selectLabel?: string;
}

function Tile({ t, hand, blur, onSpeaking, onEnlarge, onSelect, selectLabel }: TileProps) {
  useTracks(t.stream);
  const speaking = useSpeaking(t.kind === 'camera' ? t.stream : null, !t.muted);
  useEffect(() => {
    if (t.kind === 'camera') onSpeaking(t.userId, speaking);
  }, [speaking, t.userId, t.kind, onSpeaking]);
  const ref = useRef<HTMLVideoElement>(null);
  const track = t.stream?.getVideoTracks().find((x) => x.readyState === 'live');
  const showVideo = t.video && !!track;
  useEffect(() => {
    const el = ref.current;
    if (!el || !showVideo || !t.stream) return;
    if (el.srcObject !== t.stream) el.srcObject = t.stream;
    // older engines return nothing from play()
    void el.play()?.catch(() => {});
  }, [showVideo, t.stream, track]);
  const select = onSelect
    ? {
        role: 'button',
        tabIndex: 0,
        'aria-roledescription': selectLabel,
        onClick: onSelect,
        onKeyDown: (e: React.KeyboardEvent) => {
          if (e.key === 'Enter' || e.key === ' ') {
            e.preventDefault();
            onSelect();
          }
        },
      }
    : {};
  return (
    <figure
      className={`qn-voice-tile${speaking ? ' qn-voice-speaking' : ''}`}
      aria-label={t.label}
      title={selectLabel}
      data-user-id={t.userId}
      data-kind={t.kind}
      data-key={t.key}
      data-speaking={speaking ? 'true' : 'false'}
      {...select}
    >
      {showVideo ? (
        <video ref={ref} muted autoPlay playsInline style={blur && t.self && t.kind === 'camera' ? { filter: 'blur(8px)' } : undefined} />
      ) : (
        <Avatar name={t.name} src={t.avatar} size={64} />
      )}
      <figcaption>
        <span>{t.label}</span>
        {t.self && t.kind === 'camera' && <span className="qn-voice-badge">Vous</span>}
        {t.kind === 'camera' && t.muted && <MicOff size={14} aria-label="Micro coupé" />}
        {t.kind === 'camera' && t.screen && <MonitorUp size={14} aria-label="Partage d'écran" />}
        {t.kind === 'camera' && hand && (
          <span role="img" aria-label="Main levée">
            ✋
          </span>
        )}
      </figcaption>
      {/* a selectable strip tile is itself a button: no button inside it */}
      {showVideo && t.stream && !onSelect && (
        <button
          type="button"
          className="qn-voice-enlarge"
          aria-label={t.kind === 'screen' ? "Agrandir l'écran partagé" : 'Agrandir la vidéo'}
          onClick={(e) => {
            e.stopPropagation();
            onEnlarge(t.stream!, t.label);
          }}
        >
          <Maximize2 size={14} aria-hidden="true" />
        </button>
      )}
    </figure>
  );
}

function Enlarged({ stream, label, onClose }: { stream: MediaStream; label: string; onClose: () => void }) {
  const ref = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    if (ref.current) ref.current.srcObject = stream;
  }, [stream]);
  return (
    <div className="qn-voice-overlay" role="dialog" aria-label={label}>
      <video ref={ref} autoPlay playsInline muted />
      <button type="button" onClick={onClose}>
        Fermer le plein écran
      </button>
    </div>
  );
}

/** Every 5 s, the mean loss reported by the far ends of all connections. */
function useQuality(): Quality | null {
  const [quality, setQuality] = useState<Quality | null>(null);
  useEffect(() => {
    let alive = true;
    const poll = async () => {
      const samples: number[] = [];
      for (const pc of peerConnections().values()) {
        try {
          const report = await pc.getStats();
          report.forEach((s: { type?: string; fractionLost?: number }) => {
            if (s.type === 'remote-inbound-rtp' && typeof s.fractionLost === 'number') samples.push(s.fractionLost);
          });
        } catch {
          // a closing connection has no statistics
        }
      }
      if (alive) setQuality(qualityOf(samples));
    };
    const id = setInterval(() => void poll(), 5000);
    return () => {
      alive = false;
      clearInterval(id);
    };
  }, []);
  return quality;
}

function useElapsed(since: number): string {
  const [now, setNow] = useState(since);
  useEffect(() => {
    const id = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(id);
  }, []);
  return formatElapsed((now - since) / 1000);
}

const typing = (target: EventTarget | null) => {
  const el = target as HTMLElement | null;
  return !!el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.tagName === 'SELECT' || el.isContentEditable);
};

interface Floating {
  id: number;
  emoji: string;
  left: number;
}

let floatIds = 0;

function StatsDialog({ rows, onClose }: { rows: { userId: string; name: string; ms: number; muted: boolean; speaking: boolean }[]; onClose: () => void }) {
  const sorted = [...rows].sort((a, b) => b.ms - a.ms);
  const longest = Math.max(1, ...sorted.map((r) => r.ms));
  return (
    <div className="qn-voice-stats" role="dialog" aria-label="Statistiques orateurs">
      <h2>Statistiques orateurs</h2>
      {sorted.length === 0 ? (
        <p>Aucun participant</p>
      ) : (
        <ul>
          {sorted.map((r) => (
            <li key={r.userId}>
              <span>{r.name}</span>
              <span className="qn-voice-stat-bar" style={{ width: `${Math.round((r.ms / longest) * 100)}%` }} />
              <span>{speakingTimeText(r.ms)}</span>
              <span>{r.muted ? 'Micro coupé' : r.speaking ? 'Parle en ce moment' : 'Micro actif'}</span>
            </li>
          ))}
        </ul>
      )}
      <p>
        {sorted.filter((r) => r.speaking).length} / {sorted.length} participants actifs
      </p>
      <button type="button" onClick={onClose}>
        Fermer
      </button>
    </div>
  );
}

/** The joined voice or video channel: header, tiles in the chosen layout, and every control. */
export function VoiceRoom({ channelName, tools }: { channelName: string; tools?: React.ReactNode }) {
  const me = useAuthStore((s) => s.user);
  const s = useVoiceStore();
  const myId = me?.id ?? '';
  const myName = me?.username ?? 'Moi';
  const channelId = s.channelId ?? '';
  const [openedAt] = useState(() => Date.now());
  const elapsed = useElapsed(openedAt);
  const quality = useQuality();
  const [layout, setLayout] = useState<Layout>('grid');
  const [selected, setSelected] = useState<string | null>(null);
  const [speaking, setSpeaking] = useState<ReadonlySet<string>>(new Set());
  const [hands, setHands] = useState<Record<string, boolean>>({});
  const [floating, setFloating] = useState<Floating[]>([]);
  const [times, setTimes] = useState<Record<string, number>>({});
  const [enlarged, setEnlarged] = useState<{ stream: MediaStream; label: string } | null>(null);
  const [blur, setBlur] = useState(false);
  const [picker, setPicker] = useState(false);
  const [stats, setStats] = useState(false);
  const [captionsOn, setCaptionsOn] = useState(false);
  const [captions, setCaptions] = useState<Captions>({ finals: [], interim: '' });
  const Recognition = recognitionCtor();
  useEffect(() => {
    if (!captionsOn || !Recognition) return;
    return startCaptions(() => new Recognition(), setCaptions, () => setCaptionsOn(false));
  }, [captionsOn, Recognition]);

  const onSpeaking = useCallback((userId: string, on: boolean) => {
    setSpeaking((prev) => {
      if (prev.has(userId) === on) return prev;
      const next = new Set(prev);
      if (on) next.add(userId);
      else next.delete(userId);
      return next;
    });
  }, []);

  const speakingRef = useRef(speaking);
  speakingRef.current = speaking;
  useEffect(() => {
    const id = setInterval(() => setTimes((t) => tickSpeaking(t, speakingRef.current)), 500);
    return () => clearInterval(id);
  }, []);

  useEffect(() => {
    const { on } = useGatewayStore.getState();
    const offs = [
      on('HAND_RAISE', (m) => {
        if (String(m.channel_id ?? '') !== channelId || typeof m.user_id !== 'string' && typeof m.user_id !== 'number') return;
        const uid = String(m.user_id);
        const raised = m.raised === true;
        setHands((h) => ({ ...h, [uid]: raised }));
        if (raised && uid !== myId) toast(`✋ ${typeof m.username === 'string' ? m.username : uid} a levé la main`, { duration: 3000 });
      }),
      on('VOICE_REACTION', (m) => {
        if (String(m.channel_id ?? '') !== channelId || typeof m.emoji !== 'string') return;
        const item = { id: ++floatIds, emoji: m.emoji, left: 10 + Math.random() * 80 };
        setFloating((f) => [...f, item]);
        setTimeout(() => setFloating((f) => f.filter((x) => x.id !== item.id)), 3000);
      }),
    ];
    return () => offs.forEach((off) => off());
  }, [channelId, myId]);

  // V and S outside text fields; P or Space held for push-to-talk while that mode is on.
  useEffect(() => {
    const down = (e: KeyboardEvent) => {
      if (typing(e.target) || e.ctrlKey || e.metaKey || e.altKey) return;
      const st = useVoiceStore.getState();
      const key = e.key.toLowerCase();
      if (key === 'v' && !e.shiftKey) void st.toggleVideo();
      else if (key === 's' && !e.shiftKey) void (st.screenSharing ? st.stopScreenShare() : st.shareScreen());
      else if (st.pttMode && (key === 'p' || e.code === 'Space')) {
        e.preventDefault();
        st.activatePtt();
      }
    };
    const up = (e: KeyboardEvent) => {
      const st = useVoiceStore.getState();
      if (st.pttMode && (e.key.toLowerCase() === 'p' || e.code === 'Space')) st.deactivatePtt();
    };
    window.addEventListener('keydown', down);
    window.addEventListener('keyup', up);
    return () => {
      window.removeEventListener('keydown', down);
      window.removeEventListener('keyup', up);
    };
  }, []);

  const tiles: TileData[] = useMemo(() => {
    const out: TileData[] = [
      {
        key: tileKey(myId, 'camera'),
        userId: myId,
        kind: 'camera',
        self: true,
        label: `${myName} (Vous)`,
        name: myName,
        avatar: (me?.avatar as string | null | undefined) ?? null,
        stream: s.localStream,
        video: s.videoEnabled,
        muted: s.muted,
        screen: s.screenSharing,
      },
    ];
    if (s.localScreenStream) {
      out.push({ key: tileKey(myId, 'screen'), userId: myId, kind: 'screen', self: true, label: `Écran de ${myName}`, name: myName, avatar: null, stream: s.localScreenStream, video: true, muted: false, screen: true });
    }
    for (const p of s.peers) {
      out.push({ key: tileKey(p.userId, 'camera'), userId: p.userId, kind: 'camera', self: false, label: p.username, name: p.username, avatar: p.avatar, stream: p.stream, video: p.videoEnabled, muted: p.muted, screen: p.screenSharing });
      if (p.screenStream) {
        out.push({ key: tileKey(p.userId, 'screen'), userId: p.userId, kind: 'screen', self: false, label: `Écran de ${p.username}`, name: p.username, avatar: p.avatar, stream: p.screenStream, video: true, muted: false, screen: true });
      }
    }
    return out;
  }, [myId, myName, me?.avatar, s.localStream, s.videoEnabled, s.muted, s.screenSharing, s.localScreenStream, s.peers]);

  const large = largeTile(layout, tiles, selected, speaking);
  const companion = layout === 'focus' ? focusCompanion(tiles, large) : null;
  const tile = (t: TileData, selectable = false) => (
    <Tile
      key={t.key}
      t={t}
      hand={!!hands[t.userId]}
      blur={blur}
      onSpeaking={onSpeaking}
      onEnlarge={(stream, label) => setEnlarged({ stream, label })}
      onSelect={selectable ? () => setSelected(t.key) : undefined}
      selectLabel={selectable ? `Mettre en avant ${t.name}${t.kind === 'screen' ? ' (écran partagé)' : ''}` : undefined}
    />
  );
  const byKey = (ref: TileRef | null) => (ref ? tiles.find((t) => t.key === ref.key) ?? null : null);

  let body: React.ReactNode;
  if (layout === 'grid') {
    body = (
      <div className="qn-voice-grid" style={{ gridTemplateColumns: `repeat(${gridColumns(tiles.length)}, minmax(0, 1fr))` }}>
        {tiles.map((t) => tile(t))}
      </div>
    );
  } else if (layout === 'filmstrip') {
    body = <div className="qn-voice-strip">{tiles.map((t) => tile(t))}</div>;
  } else if (layout === 'presentation') {
    const big = byKey(large);
    body = (
      <div className="qn-voice-stage-layout">
        <div className="qn-voice-large">{big ? tile(big) : <p className="qn-voice-empty">Aucun partage d'écran actif</p>}</div>
        <div className="qn-voice-side">{tiles.filter((t) => t.kind === 'camera').map((t) => tile(t))}</div>
      </div>
    );
  } else if (layout === 'focus') {
    const big = byKey(large);
    const small = byKey(companion);
    body = (
      <div className="qn-voice-stage-layout">
        <div className="qn-voice-large">{big && tile(big)}</div>
        <div className="qn-voice-side">{small && tile(small)}</div>
      </div>
    );
  } else {
    const big = byKey(large);
    const rest = layout === 'spotlight' ? tiles.filter((t) => t.key !== big?.key) : tiles;
    body = (
      <div className={`qn-voice-stage-layout qn-voice-${layout}`}>
        <div className="qn-voice-large">{big && tile(big)}</div>
        <div className="qn-voice-side">{rest.map((t) => tile(t, layout === 'spotlight'))}</div>
      </div>
    );
  }

  const toggleHand = () => {
    const raised = !hands[myId];
    setHands((h) => ({ ...h, [myId]: raised }));
    useGatewayStore.getState().send({ type: 'HAND_RAISE', channel_id: channelId, user_id: myId, username: myName, raised });
  };
  const react = (emoji: string) => {
    setPicker(false);
    useGatewayStore.getState().send({ type: 'VOICE_REACTION', channel_id: channelId, emoji });
  };

  const statRows = [
    { userId: myId, name: myName, muted: s.muted },
    ...s.peers.map((p) => ({ userId: p.userId, name: p.username, muted: p.muted })),
  ].map((r) => ({ ...r, ms: times[r.userId] ?? 0, speaking: speaking.has(r.userId) && !r.muted }));

  return (
    <section className="qn-voice-page" aria-label={channelName}>
      <header className="qn-voice-header">
        <h1>{channelName}</h1>
        <span aria-label="Durée">{elapsed}</span>
        {quality && (
          <span className={`qn-voice-quality qn-voice-quality-${quality}`} title={`Qualité : ${quality}`}>
            {quality}
          </span>
        )}
        <div className="qn-voice-layouts" role="group" aria-label="Disposition">
          {LAYOUTS.map((l) => (
            <button key={l.id} type="button" aria-pressed={layout === l.id} onClick={() => setLayout(l.id)}>
              {l.label}
            </button>
          ))}
        </div>
        <span>{tiles.filter((t) => t.kind === 'camera').length}</span>
      </header>
      <div className="qn-voice-body">
        {body}
        {captionsOn && (
          <div className="qn-voice-captions" aria-live="polite">
            {[...captions.finals, captions.interim]
              .filter(Boolean)
              .slice(-2)
              .map((line, i) => (
                <p key={i}>{line}</p>
              ))}
          </div>
        )}
        <div className="qn-voice-reactions" aria-hidden="true">
          {floating.map((f) => (
            <span key={f.id} className="qn-voice-float" style={{ left: `${f.left}%` }} data-reaction={f.emoji}>
              {f.emoji}
            </span>
          ))}
        </div>
      </div>
      <AudioStrip
        items={[
          ...(s.localStream && s.localStream.getAudioTracks().length ? [{ userId: myId, name: myName, stream: s.localStream }] : []),
          ...s.peers.filter((p) => p.stream && p.stream.getAudioTracks().length).map((p) => ({ userId: p.userId, name: p.username, stream: p.stream! })),
        ]}
      />
      <div className="qn-voice-controls" role="toolbar" aria-label="Contrôles vocaux">
        <button type="button" onClick={s.toggleMute} aria-pressed={s.muted}>
          {s.muted ? <MicOff size={18} aria-hidden="true" /> : <Mic size={18} aria-hidden="true" />}
          {s.muted ? 'Activer le micro' : 'Désactiver le micro'}
        </button>
        <button type="button" onClick={s.toggleDeafen} aria-pressed={s.deafened}>
          {s.deafened ? <VolumeX size={18} aria-hidden="true" /> : <Volume2 size={18} aria-hidden="true" />}
          {s.deafened ? 'Activer le son' : 'Couper le son'}
        </button>
        <button type="button" onClick={() => void s.toggleVideo()} disabled={s.listenOnly}>
          {s.videoEnabled ? <VideoOff size={18} aria-hidden="true" /> : <Video size={18} aria-hidden="true" />}
          {s.videoEnabled ? 'Désactiver la caméra' : 'Activer la caméra'}
        </button>
        <button type="button" onClick={() => void (s.screenSharing ? s.stopScreenShare() : s.shareScreen())} disabled={s.listenOnly}>
          {s.screenSharing ? <MonitorX size={18} aria-hidden="true" /> : <MonitorUp size={18} aria-hidden="true" />}
          {s.screenSharing ? 'Arrêter le partage' : "Partager l'écran"}
        </button>
        <button type="button" onClick={toggleHand} aria-pressed={!!hands[myId]} aria-label="Lever/baisser la main" title="Lever/baisser la main">
          <Hand size={18} aria-hidden="true" />
        </button>
        <button type="button" onClick={() => setBlur((b) => !b)} aria-pressed={blur}>
          Flou d'arrière-plan
        </button>
        <div className="qn-voice-react">
          <button type="button" aria-label="Envoyer une réaction" title="Envoyer une réaction" aria-expanded={picker} onClick={() => setPicker((p) => !p)}>
            <Smile size={18} aria-hidden="true" />
          </button>
          {picker && (
            <div role="menu" aria-label="Réactions" className="qn-voice-react-menu">
              {REACTION_EMOJI.map((e) => (
                <button key={e} type="button" role="menuitem" onClick={() => react(e)}>
                  {e}
                </button>
              ))}
            </div>
          )}
        </div>
        {Recognition && (
          <button type="button" aria-pressed={captionsOn} onClick={() => setCaptionsOn((c) => !c)}>
            Sous-titres automatiques
          </button>
        )}
        <button type="button" onClick={() => setStats(true)}>
          Statistiques orateurs
        </button>
        {tools}
        <button type="button" className="qn-voice-leave" aria-label="Quitter l'appel" title="Quitter l'appel" onClick={s.leave}>
          <PhoneOff size={18} aria-hidden="true" />
          Quitter
        </button>
      </div>
      {enlarged && <Enlarged stream={enlarged.stream} label={enlarged.label} onClose={() => setEnlarged(null)} />}
      {stats && <StatsDialog rows={statRows} onClose={() => setStats(false)} />}
    </section>
  );
}
