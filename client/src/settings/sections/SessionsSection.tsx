import { useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { LogOut, Monitor, Smartphone } from 'lucide-react';
import client from '../../core/session/client';
import { accountKeys } from './accountKeys';
import { browserBadge, isPhoneDevice, sessionLabel } from './accountModel';
import { dayMonthYear, relativeTime } from './accountFormat';
import './account.css';

export interface SessionRecord {
  id: string;
  device?: string | null;
  ip?: string | null;
  last_seen?: string | null;
  created_at?: string | null;
}

const fetchSessions = async () => {
  const { data } = await client.get<SessionRecord[]>('/users/me/sessions');
  return Array.isArray(data) ? data : [];
};

const plural = (n: number, one: string, many: string) => (n > 1 ? many : one);

function SessionRow({ session, current, onRevoke }: { session: SessionRecord; current: boolean; onRevoke?: () => void }) {
  const badge = browserBadge(session.device);
  const phone = isPhoneDevice(session.device);
  const seen = relativeTime(session.last_seen ?? session.created_at);
  const since = dayMonthYear(session.created_at);
  return (
    <li className="qn-acc-item" data-testid="session-row">
      {phone ? <Smartphone size={20} role="img" aria-label="Téléphone" /> : <Monitor size={20} aria-hidden="true" />}
      <div className="qn-acc-grow">
        <div className="qn-acc-row">
          <strong className="qn-acc-session-label">{sessionLabel(session.device)}</strong>
          {badge && <span className="qn-acc-badge">{badge}</span>}
          {current && <span className="qn-acc-badge">Actuelle</span>}
        </div>
        <p className="qn-acc-muted">
          {session.ip || '—'}
          {seen && ` · ${current ? `Connecté ${seen}` : seen}`}
          {since && ` · ${current ? 'Depuis le' : 'Créé le'} ${since}`}
        </p>
      </div>
      {onRevoke && (
        <button type="button" title="Révoquer cette session" aria-label="Révoquer cette session" onClick={onRevoke}>
          <LogOut size={16} aria-hidden="true" />
        </button>
      )}
    </li>
  );
}

export default function SessionsSection() {
  const queryClient = useQueryClient();
  const [revokingAll, setRevokingAll] = useState(false);
  const { data: sessions = [], isPending } = useQuery({ queryKey: accountKeys.sessions(), queryFn: fetchSessions, staleTime: 60_000 });
  const [current, ...others] = sessions;
  const refresh = () => queryClient.invalidateQueries({ queryKey: accountKeys.sessions() });
  const revoke = async (id: string) => {
    try {
      await client.delete(`/users/me/sessions/${encodeURIComponent(id)}`);
    } finally {
      await refresh();
    }
  };
  const revokeAll = async () => {
    setRevokingAll(true);
    try {
      await Promise.allSettled(others.map((s) => client.delete(`/users/me/sessions/${encodeURIComponent(s.id)}`)));
      await refresh();
    } finally {
      setRevokingAll(false);
    }
  };
  const ips = new Set(sessions.map((s) => s.ip).filter(Boolean)).size;

  return (
    <div className="qn-acc">
      <h2>Sessions</h2>
      <div className="qn-acc-counters">
        <div className="qn-acc-counter">
          <strong>{sessions.length}</strong>{' '}
          {plural(sessions.length, 'Session active', 'Sessions actives')}
        </div>
        <div className="qn-acc-counter">
          <strong>{ips}</strong>{' '}
          {plural(ips, 'IP distincte', 'IP distinctes')}
        </div>
        <div className="qn-acc-counter">
          <strong>{others.length}</strong>{' '}
          {plural(others.length, 'Autre', 'Autres')}
        </div>
      </div>
      {!isPending && !current && <p className="qn-acc-muted">Aucune session enregistrée</p>}
      {current && (
        <section className="qn-acc-card" aria-labelledby="qn-acc-current">
          <h3 id="qn-acc-current"> Session actuelle</h3>
          <ul className="qn-acc-list">
            <SessionRow session={current} current />
          </ul>
        </section>
      )}
      {others.length > 0 && (
        <section className="qn-acc-card" aria-labelledby="qn-acc-others">
          <div className="qn-acc-row">
            <h3 id="qn-acc-others" className="qn-acc-grow">
              {' '}
              Autres sessions ({others.length})
            </h3>
            <button type="button" className="qn-acc-danger" disabled={revokingAll} onClick={() => void revokeAll()}>
              {revokingAll ? 'Révocation...' : 'Tout révoquer'}
            </button>
          </div>
          <ul className="qn-acc-list">
            {others.map((s) => (
              <SessionRow key={s.id} session={s} current={false} onRevoke={() => void revoke(s.id).catch(() => {})} />
            ))}
          </ul>
        </section>
      )}
    </div>
  );
}
