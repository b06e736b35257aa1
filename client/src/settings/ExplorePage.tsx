import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Menu } from 'lucide-react';
import { usePageTitle } from '../shared/usePageTitle';
import { useNarrowWindow } from '../shared/useNarrowWindow';
import { useDrawerOpener, useDrawerStore } from '../core/shell/drawerStore';
import { discoveryCalls, discoveryKeys, useJoinServer } from './discovery/discoveryApi';
import { filterServers, membersLong } from './discovery/discoveryModel';
import { ServerInitial, Skeletons } from './discovery/parts';
import './discovery/discovery.css';

export default function ExplorePage() {
  usePageTitle('Explorer');
  const narrow = useNarrowWindow();
  useDrawerOpener(narrow);
  const [text, setText] = useState('');
  const { data = [], isLoading } = useQuery({ queryKey: discoveryKeys.explore(), queryFn: () => discoveryCalls.explore() });
  const { joining, join } = useJoinServer('le serveur');
  const shown = filterServers(data, text);
  return (
    <section className="qn-disc" aria-label="Explorer les serveurs">
      <header className="qn-disc-head">
        {narrow && (
          <button type="button" className="qn-disc-icon" aria-label="Menu" onClick={() => useDrawerStore.getState().setDrawerOpen(true)}>
            <Menu size={20} aria-hidden="true" />
          </button>
        )}
        <div>
          <h1>Explorer les serveurs</h1>
          <p>Découvrez des communautés publiques et rejoignez-les en un clic.</p>
        </div>
      </header>
      <input className="qn-disc-search" type="search" placeholder="Rechercher un serveur..." aria-label="Rechercher un serveur..." value={text} onChange={(e) => setText(e.target.value)} />
      {isLoading ? (
        <Skeletons />
      ) : shown.length === 0 ? (
        <p className="qn-disc-empty">{text.trim() ? `Aucun résultat pour "${text}"` : 'Aucun serveur public disponible.'}</p>
      ) : (
        <ul className="qn-disc-grid">
          {shown.map((s) => (
            <li key={s.id} className="qn-disc-card">
              <ServerInitial name={s.name} icon={s.icon} />
              <h2>{s.name}</h2>
              <p className="qn-disc-desc">{s.description ?? 'Aucune description.'}</p>
              <div className="qn-disc-foot">
                <span>{membersLong(s.member_count)}</span>
                <button type="button" disabled={joining !== null || !s.invite_code} onClick={() => void join(s)}>
                  {joining === s.id ? 'Rejoindre...' : 'Rejoindre'}
                </button>
              </div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
