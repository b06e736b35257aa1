import { useQuery } from '@tanstack/react-query';
import { Menu } from 'lucide-react';
import { useNavigate } from 'react-router';
import { usePageTitle } from '../shared/usePageTitle';
import { useNarrowWindow } from '../shared/useNarrowWindow';
import { useDrawerOpener, useDrawerStore } from '../core/shell/drawerStore';
import { discoveryCalls, discoveryKeys } from './discovery/discoveryApi';
import { barHeight } from './discovery/discoveryModel';
import './discovery/discovery.css';

const fmt = (n: number | undefined) => (n ?? 0).toLocaleString('fr-FR');

export default function AdminPage() {
  usePageTitle('Dashboard Admin');
  const navigate = useNavigate();
  const narrow = useNarrowWindow();
  useDrawerOpener(narrow);
  const { data, isLoading, isError } = useQuery({ queryKey: discoveryKeys.adminStats(), queryFn: discoveryCalls.adminStats, staleTime: 60_000, retry: false });
  const back = (
    <button type="button" className="qn-disc-back" onClick={() => navigate(-1)}>
      ← Retour
    </button>
  );
  if (isLoading) return <section className="qn-disc qn-disc-skeleton" aria-busy="true" aria-label="Dashboard Admin" />;
  if (isError || !data) {
    return (
      <section className="qn-disc" aria-label="Dashboard Admin">
        <p role="alert">Accès refusé ou erreur</p>
        {back}
      </section>
    );
  }
  const days = data.messages_per_day ?? [];
  const largest = Math.max(0, ...days.map((d) => d.count ?? 0));
  const tiles: [string, number | undefined][] = [
    ['Utilisateurs', data.total_users],
    ['Messages', data.total_messages],
    ["Aujourd'hui", data.messages_today],
    ['Serveurs', data.total_servers],
    ['Canaux', data.total_channels],
  ];
  return (
    <section className="qn-disc" aria-label="Dashboard Admin">
      <header className="qn-disc-head">
        {narrow && (
          <button type="button" className="qn-disc-icon" aria-label="Menu" onClick={() => useDrawerStore.getState().setDrawerOpen(true)}>
            <Menu size={20} aria-hidden="true" />
          </button>
        )}
        {back}
        <h1>Dashboard Admin</h1>
      </header>
      <div className="qn-admin-tiles">
        {tiles.map(([label, value]) => (
          <div key={label} className="qn-admin-tile">
            <strong>{fmt(value)}</strong>
            <span>{label}</span>
          </div>
        ))}
      </div>
      <h2>Messages — 7 derniers jours</h2>
      <div className="qn-admin-bars">
        {days.map((d) => (
          <div key={d.day} className="qn-admin-bar" title={`${d.day}: ${d.count}`}>
            <span style={{ height: barHeight(d.count ?? 0, largest) }} data-testid="bar" />
            <span>{d.day.slice(5)}</span>
          </div>
        ))}
      </div>
      {(data.top_servers ?? []).length > 0 && (
        <>
          <h2>Top serveurs (7 jours)</h2>
          <ol className="qn-disc-list">
            {(data.top_servers ?? []).map((s, i) => (
              <li key={`${s.name}-${i}`} className="qn-disc-row">
                <strong>{i + 1}</strong>
                <span>{s.name}</span>
                <span>{s.messages} msgs</span>
              </li>
            ))}
          </ol>
        </>
      )}
    </section>
  );
}
