import { useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useQuery } from '@tanstack/react-query';
import { X } from 'lucide-react';
import { MediaAvatar as Avatar } from '../../core/session/MediaAvatar';
import { discoveryCalls, discoveryKeys } from './discoveryApi';
import { PANEL_CAP, closesPanel, panelBadge, panelFilter, relativeFr, type PanelTab } from './discoveryModel';
import './discovery.css';

const TABS: ReadonlyArray<readonly [PanelTab, string]> = [
  ['all', 'Tout'],
  ['mention', 'Mentions'],
  ['reaction', 'Réactions'],
];

/** The "Activité récente" side panel of the user bar. */
export default function ActivityPanel({ onClose }: { onClose: () => void }) {
  const [tab, setTab] = useState<PanelTab>('all');
  const start = useRef<{ x: number; y: number } | null>(null);
  const { data = [], isLoading } = useQuery({
    queryKey: discoveryKeys.panel(),
    queryFn: discoveryCalls.panel,
    refetchInterval: 30_000,
    staleTime: 15_000,
  });
  const items = panelFilter(data, tab);
  const shown = items.slice(0, PANEL_CAP);
  // On the body: the user bar sits in a sidebar that narrow windows slide out of view.
  return createPortal(
    <aside
      className="qn-act-panel"
      aria-label="Activité récente"
      onTouchStart={(e) => {
        const t = e.touches[0];
        start.current = t ? { x: t.clientX, y: t.clientY } : null;
      }}
      onTouchEnd={(e) => {
        const t = e.changedTouches[0];
        const s = start.current;
        start.current = null;
        if (s && t && closesPanel(t.clientX - s.x, t.clientY - s.y)) onClose();
      }}
    >
      <header>
        <h2>Activité récente</h2>
        <button type="button" className="qn-disc-icon" aria-label="Fermer" onClick={onClose}>
          <X size={18} aria-hidden="true" />
        </button>
      </header>
      <div className="qn-disc-tabs" role="group" aria-label="Filtres">
        {TABS.map(([key, label]) => (
          <button key={key} type="button" aria-pressed={tab === key} onClick={() => setTab(key)}>
            {label}
          </button>
        ))}
      </div>
      <div className="qn-act-body">
        {isLoading ? (
          <ul className="qn-disc-list" aria-busy="true" aria-label="Chargement">
            {[0, 1, 2, 3, 4, 5].map((i) => (
              <li key={i} className="qn-disc-row qn-disc-skeleton" data-testid="skeleton" />
            ))}
          </ul>
        ) : shown.length === 0 ? (
          <div className="qn-disc-empty">
            <p>Aucune activité récente</p>
            <p>{tab === 'all' ? 'Les messages et mentions apparaîtront ici' : 'Essayez le filtre "Tout"'}</p>
          </div>
        ) : (
          <>
            <ul className="qn-disc-list">
              {shown.map((item) => (
                <li key={item.id} className="qn-act-item">
                  <Avatar name={item.user?.username ?? 'Utilisateur'} src={item.user?.avatar} />
                  <div>
                    <div className="qn-act-meta">
                      <strong>{item.user?.username ?? 'Utilisateur'}</strong>
                      <span className="qn-disc-badge">{panelBadge(item.type)}</span>
                      {item.channel_name && <span>#{item.channel_name}</span>}
                      <time dateTime={item.timestamp}>{relativeFr(item.timestamp)}</time>
                    </div>
                    <p>{item.content}</p>
                  </div>
                </li>
              ))}
            </ul>
            {items.length > PANEL_CAP && <p className="qn-disc-empty">Affichage des 50 derniers événements</p>}
          </>
        )}
      </div>
    </aside>,
    document.body,
  );
}
