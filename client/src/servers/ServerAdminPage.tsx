import { useState, type ComponentType } from 'react';
import { useNavigate, useParams } from 'react-router';
import { ArrowLeft, Menu } from 'lucide-react';
import { ErrorBoundary } from '../core/shell/ErrorBoundary';
import { useDrawerOpener, useDrawerStore } from '../core/shell/drawerStore';
import { useNarrowWindow } from '../shared/useNarrowWindow';
import { AuditLogPanel } from './admin/AuditLogPanel';
import { AutoModPanel } from './admin/AutoModPanel';
import { EventsPanel } from './admin/events/EventsPanel';
import { PurgePanel } from './admin/PurgePanel';
import { ReportsPanel } from './admin/ReportsPanel';
import { StatsPanel } from './admin/StatsPanel';
import './admin/admin.css';

const TABS: { key: string; label: string; Panel: ComponentType<{ serverId: string }> }[] = [
  { key: 'stats', label: 'Statistiques', Panel: StatsPanel },
  { key: 'audit', label: "Journal d'audit", Panel: AuditLogPanel },
  { key: 'automod', label: 'AutoMod', Panel: AutoModPanel },
  { key: 'events', label: 'Événements', Panel: EventsPanel },
  { key: 'reports', label: 'Signalements', Panel: ReportsPanel },
  { key: 'moderation', label: 'Modération', Panel: PurgePanel },
];

/** The server's moderation page; a tab that fails to render is contained by its own boundary. */
export default function ServerAdminPage() {
  const { serverId } = useParams();
  const navigate = useNavigate();
  const narrow = useNarrowWindow();
  const [tab, setTab] = useState('stats');
  useDrawerOpener(narrow && !!serverId);
  if (!serverId) return null;
  const current = TABS.find((t) => t.key === tab) ?? TABS[0]!;
  const { Panel } = current;
  return (
    <div className="qn-admin">
      <header className="qn-admin-header">
        <button type="button" className="qn-admin-icon" aria-label="Retour" onClick={() => navigate(-1)}>
          <ArrowLeft size={18} aria-hidden="true" />
        </button>
        {narrow && (
          <button type="button" className="qn-admin-icon" aria-label="Ouvrir la barre latérale" onClick={() => useDrawerStore.getState().setDrawerOpen(true)}>
            <Menu size={18} aria-hidden="true" />
          </button>
        )}
        <h1>Panel Administration</h1>
      </header>
      <div className="qn-admin-tabs" role="tablist" aria-label="Sections de l'administration">
        {TABS.map((t) => (
          <button key={t.key} type="button" role="tab" aria-selected={t.key === current.key} onClick={() => setTab(t.key)}>
            {t.label}
          </button>
        ))}
      </div>
      <div className="qn-admin-body" role="tabpanel" aria-label={current.label}>
        <ErrorBoundary key={current.key} fallback={(error, retry) => <TabCrash error={error} retry={retry} />}>
          <Panel serverId={serverId} />
        </ErrorBoundary>
      </div>
    </div>
  );
}

function TabCrash({ error, retry }: { error: Error; retry: () => void }) {
  return (
    <div className="qn-admin-failure" role="alert">
      <p>Une erreur est survenue dans cet onglet.</p>
      <code>{error.message}</code>
      <button type="button" className="qn-admin-button" onClick={retry}>
        Réessayer
      </button>
    </div>
  );
}
