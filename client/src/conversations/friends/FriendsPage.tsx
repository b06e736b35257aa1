import { useState, type KeyboardEvent } from 'react';
import { useQuery } from '@tanstack/react-query';
import { usePresenceStore } from '../../core/gateway/presenceStore';
import { countBadge } from '../../shared/countBadge';
import { usePageTitle } from '../../shared/usePageTitle';
import { BlockedTab } from './BlockedTab';
import { CallsTab } from './CallsTab';
import { FriendList } from './FriendList';
import { ImportContactsDialog } from './ImportContactsDialog';
import { PendingTab } from './PendingTab';
import { onlineFriends, splitFriends } from './friendModel';
import { fetchFriends } from './friendsApi';
import { friendKeys } from './friendKeys';
import { useFriendActions } from './useFriendActions';
import './FriendsPage.css';

type Tab = 'online' | 'all' | 'pending' | 'blocked' | 'calls';

const TABS: { id: Tab; label: string; title: string }[] = [
  { id: 'online', label: 'En ligne', title: 'Amis en ligne' },
  { id: 'all', label: 'Tous', title: 'Tous les amis' },
  { id: 'pending', label: 'En attente', title: "Demandes d'amis" },
  { id: 'blocked', label: 'Bloqués', title: 'Bloqués' },
  { id: 'calls', label: 'Appels', title: 'Appels récents' },
];

export default function FriendsPage() {
  const [tab, setTab] = useState<Tab>('all');
  const [importing, setImporting] = useState(false);
  const statuses = usePresenceStore((s) => s.statuses);
  const friendsQuery = useQuery({ queryKey: friendKeys.friends(), queryFn: fetchFriends });
  const { friends, received, sent } = splitFriends(friendsQuery.data ?? []);
  const actions = useFriendActions();
  const title = TABS.find((t) => t.id === tab)!.title;
  usePageTitle(title);

  const badges: Partial<Record<Tab, { n: number; label: string }>> = {
    online: { n: onlineFriends(friends, statuses).length, label: 'en ligne' },
    pending: { n: received.length, label: 'en attente' },
  };

  const onTabKey = (e: KeyboardEvent) => {
    const i = TABS.findIndex((t) => t.id === tab);
    const next = e.key === 'ArrowRight' ? i + 1 : e.key === 'ArrowLeft' ? i - 1 : null;
    if (next === null) return;
    e.preventDefault();
    const t = TABS[(next + TABS.length) % TABS.length]!;
    setTab(t.id);
    document.getElementById(`qn-friends-tab-${t.id}`)?.focus();
  };

  return (
    <section className="qn-friends" aria-label={title}>
      <header className="qn-friends-header">
        <h1>Amis</h1>
        <div role="tablist" aria-label="Filtrer les amis" className="qn-friends-tabs" onKeyDown={onTabKey}>
          {TABS.map((t) => {
            const badge = badges[t.id];
            return (
              <button
                key={t.id}
                id={`qn-friends-tab-${t.id}`}
                type="button"
                role="tab"
                aria-selected={tab === t.id}
                aria-controls="qn-friends-panel"
                tabIndex={tab === t.id ? 0 : -1}
                onClick={() => setTab(t.id)}
              >
                {t.label}
                {badge && badge.n > 0 && (
                  <span className="qn-friends-badge" aria-label={`${badge.n} ${badge.label}`}>
                    {countBadge(badge.n)}
                  </span>
                )}
              </button>
            );
          })}
        </div>
        <button type="button" className="qn-friends-add" title="Ajouter un ami" onClick={() => setTab('pending')}>
          Ajouter
        </button>
        <button type="button" title="Importer des contacts depuis un CSV" onClick={() => setImporting(true)}>
          Importer CSV
        </button>
      </header>
      <div id="qn-friends-panel" role="tabpanel" aria-labelledby={`qn-friends-tab-${tab}`} className="qn-friends-panel">
        {(tab === 'online' || tab === 'all') && <FriendList key={tab} onlineOnly={tab === 'online'} friends={friends} loading={friendsQuery.isPending} actions={actions} />}
        {tab === 'pending' && <PendingTab received={received} sent={sent} actions={actions} />}
        {tab === 'blocked' && <BlockedTab actions={actions} />}
        {tab === 'calls' && <CallsTab />}
      </div>
      {importing && <ImportContactsDialog onClose={() => setImporting(false)} />}
    </section>
  );
}
