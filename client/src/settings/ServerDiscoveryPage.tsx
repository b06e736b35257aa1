import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { usePageTitle } from '../shared/usePageTitle';
import { discoveryCalls, discoveryKeys, useJoinServer } from './discovery/discoveryApi';
import { CATEGORIES, filterServers, membersShort, sortServers, type SortKey } from './discovery/discoveryModel';
import { ServerInitial, Skeletons } from './discovery/parts';
import './discovery/discovery.css';
import { ServiceImage } from '../core/session/ServiceImage';

export default function ServerDiscoveryPage() {
  usePageTitle('Découvrir');
  const [category, setCategory] = useState('all');
  const [text, setText] = useState('');
  const [sort, setSort] = useState<SortKey>('popular');
  const { data = [], isLoading } = useQuery({ queryKey: discoveryKeys.discover(category), queryFn: () => discoveryCalls.explore(category) });
  const { joining, join } = useJoinServer(null);
  const shown = sortServers(filterServers(data, text), sort);
  return (
    <section className="qn-disc" aria-label="Découvrir des serveurs">
      <header className="qn-disc-head">
        <div>
          <h1>Découvrir des serveurs</h1>
          <p>Rejoignez des communautés publiques en un clic.</p>
        </div>
      </header>
      <div className="qn-disc-cats" role="group" aria-label="Catégories">
        {CATEGORIES.map(([key, label]) => (
          <button key={key} type="button" aria-pressed={category === key} onClick={() => setCategory(key)}>
            {label}
          </button>
        ))}
      </div>
      <div className="qn-disc-tools">
        <input className="qn-disc-search" type="search" placeholder="Rechercher un serveur..." aria-label="Rechercher un serveur..." value={text} onChange={(e) => setText(e.target.value)} />
        <select aria-label="Trier" value={sort} onChange={(e) => setSort(e.target.value as SortKey)}>
          <option value="popular">Plus populaires</option>
          <option value="recent">Plus récents</option>
          <option value="alpha">Alphabétique</option>
        </select>
      </div>
      {isLoading ? (
        <Skeletons />
      ) : shown.length === 0 ? (
        <p className="qn-disc-empty">{text.trim() ? `Aucun résultat pour "${text}"` : 'Aucun serveur public dans cette catégorie.'}</p>
      ) : (
        <>
          <p className="qn-disc-count">
            {shown.length} serveur{shown.length >= 2 ? 's' : ''}
          </p>
          <ul className="qn-disc-grid">
            {shown.map((s) => (
              <li key={s.id} className="qn-disc-card qn-disc-card-banner" aria-label={s.name}>
                <div className="qn-disc-banner">{s.banner && <ServiceImage src={s.banner} alt="" loading="lazy" />}</div>
                <ServerInitial name={s.name} icon={s.icon} />
                <h2>{s.name}</h2>
                {(s.tags ?? []).length > 0 && (
                  <div className="qn-disc-tags">
                    {(s.tags ?? []).slice(0, 3).map((t) => (
                      <span key={t}>{t}</span>
                    ))}
                  </div>
                )}
                <p className="qn-disc-desc">{s.description ?? 'Aucune description.'}</p>
                <div className="qn-disc-foot">
                  <span>{membersShort(s.member_count)}</span>
                  <button type="button" disabled={!s.invite_code || joining !== null} onClick={() => void join(s)}>
                    {joining === s.id ? 'Rejoindre...' : 'Rejoindre'}
                  </button>
                </div>
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}
