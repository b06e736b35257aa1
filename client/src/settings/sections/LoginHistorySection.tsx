import { useQuery } from '@tanstack/react-query';
import { Globe, Monitor, Smartphone } from 'lucide-react';
import client from '../../core/session/client';
import { accountKeys } from './accountKeys';
import { loginLabel, loginMark } from './accountModel';
import { relativeTime } from './accountFormat';
import './account.css';

interface LoginEntry {
  id: string;
  device_info?: string | null;
  ip_address?: string | null;
  last_seen?: string | null;
  created_at?: string | null;
}

const fetchHistory = async () => {
  const { data } = await client.get<LoginEntry[]>('/users/me/login-history');
  return Array.isArray(data) ? data : [];
};

const MARKS = { globe: Globe, phone: Smartphone, monitor: Monitor };

export default function LoginHistorySection() {
  const { data: entries = [], isPending } = useQuery({ queryKey: accountKeys.loginHistory(), queryFn: fetchHistory, staleTime: 60_000 });
  return (
    <div className="qn-acc">
      <h2>Connexions</h2>
      <p className="qn-acc-muted">20 dernières connexions à votre compte</p>
      {!isPending && entries.length === 0 && <p className="qn-acc-muted">Aucun historique disponible</p>}
      <ul className="qn-acc-list">
        {entries.map((e) => {
          const Mark = MARKS[loginMark(e.device_info)];
          const seen = relativeTime(e.last_seen);
          const created = relativeTime(e.created_at);
          return (
            <li key={e.id} className="qn-acc-item">
              <Mark size={20} aria-hidden="true" />
              <div className="qn-acc-grow">
                <strong>{loginLabel(e.device_info)}</strong>
                <p className="qn-acc-muted">
                  {[e.ip_address, seen && `Dernière activité ${seen}`, created && `Créée ${created}`].filter(Boolean).join(' · ')}
                </p>
              </div>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
