import { useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { ChevronDown, PlusCircle, Settings, Shield, Ticket, Trophy, UserPlus } from 'lucide-react';
import { initials } from './channelGroups';
import type { ServerRecord } from './types';
import { mediaBackground, useMediaSrc } from '../core/session/media';
import { ServiceImage } from '../core/session/ServiceImage';

interface Props {
  server: ServerRecord;
  gate: boolean;
  onCreateChannel: () => void;
  onInvite: () => void;
  onSettings: () => void;
}

export function ServerHeader({ server, gate, onCreateChannel, onInvite, onSettings }: Props) {
  const navigate = useNavigate();
  const [open, setOpen] = useState(false);
  const banner = useMediaSrc(server.banner);
  const ref = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => !ref.current?.contains(e.target as Node) && setOpen(false);
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && setOpen(false);
    document.addEventListener('mousedown', onDown);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onDown);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  return (
    <div className="qn-server-header" ref={ref}>
      <button
        type="button"
        className="qn-server-header-button"
        aria-haspopup="menu"
        aria-expanded={open}
        style={mediaBackground(banner)}
        onClick={() => setOpen((o) => !o)}
      >
        {!server.banner &&
          (server.icon ? <ServiceImage src={server.icon} alt="" className="qn-server-header-icon" /> : <span className="qn-server-header-icon">{initials(server.name)}</span>)}
        <h2>{server.name}</h2>
        <ChevronDown size={16} aria-hidden="true" />
      </button>
      {open && (
        <div role="menu" aria-label={server.name} className="qn-server-menu">
          <button
            type="button"
            role="menuitem"
            onClick={() => {
              setOpen(false);
              onInvite();
            }}
          >
            <UserPlus size={16} aria-hidden="true" /> Inviter des personnes
          </button>
          <button
            type="button"
            role="menuitem"
            onClick={() => {
              setOpen(false);
              onSettings();
            }}
          >
            <Settings size={16} aria-hidden="true" /> Paramètres du serveur
          </button>
          <button
            type="button"
            role="menuitem"
            onClick={() => {
              setOpen(false);
              onCreateChannel();
            }}
          >
            <PlusCircle size={16} aria-hidden="true" /> Créer un canal
          </button>
          <button
            type="button"
            role="menuitem"
            onClick={() => {
              setOpen(false);
              navigate(`/servers/${server.id}/tickets`);
            }}
          >
            <Ticket size={16} aria-hidden="true" /> Tickets
          </button>
          <button
            type="button"
            role="menuitem"
            onClick={() => {
              setOpen(false);
              navigate(`/servers/${server.id}/leaderboard`);
            }}
          >
            <Trophy size={16} aria-hidden="true" /> Classement
          </button>
          {gate && (
            <button
              type="button"
              role="menuitem"
              onClick={() => {
                setOpen(false);
                navigate(`/servers/${server.id}/admin`);
              }}
            >
              <Shield size={16} aria-hidden="true" /> Panel Admin
            </button>
          )}
        </div>
      )}
    </div>
  );
}
