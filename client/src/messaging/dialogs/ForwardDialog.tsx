import { useState } from 'react';
import { useQueries, useQuery } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { errorText } from '../../core/session/client';
import { Dialog } from '../../shared/Dialog';
import { dialogKeys } from '../queryKeys';
import { dialogCalls, type ChannelEntry, type ServerEntry } from './dialogApi';
import './dialogs.css';

interface Props {
  messageId: string;
  channelId: string;
  serverId: string;
  onClose: () => void;
}

/** Servers and text channels matching the query: a server's name keeps all its channels, else the channels' names decide. */
export function forwardTargets(servers: ServerEntry[], channels: Record<string, ChannelEntry[]>, query: string) {
  const q = query.trim().toLowerCase();
  const out: { server: ServerEntry; channels: ChannelEntry[] }[] = [];
  for (const server of servers) {
    const text = (channels[server.id] ?? []).filter((c) => c.type === 'text');
    if (!q) {
      out.push({ server, channels: text });
      continue;
    }
    const byName = text.filter((c) => c.name.toLowerCase().includes(q));
    if (server.name.toLowerCase().includes(q)) out.push({ server, channels: byName.length ? byName : text });
    else if (byName.length) out.push({ server, channels: byName });
  }
  return out;
}

export function ForwardDialog({ messageId, channelId, serverId, onClose }: Props) {
  const [query, setQuery] = useState('');
  const [open, setOpen] = useState<Record<string, boolean>>(() => (serverId ? { [serverId]: true } : {}));
  const [target, setTarget] = useState<string | null>(null);
  const [pending, setPending] = useState(false);
  const servers = useQuery({ queryKey: dialogKeys.myServers(), queryFn: dialogCalls.servers, staleTime: 30_000 }).data ?? [];
  const channelQueries = useQueries({
    queries: servers.map((s) => ({ queryKey: dialogKeys.serverChannels(s.id), queryFn: () => dialogCalls.channels(s.id), staleTime: 30_000 })),
  });
  const channels: Record<string, ChannelEntry[]> = {};
  servers.forEach((s, i) => (channels[s.id] = channelQueries[i]?.data ?? []));
  const groups = forwardTargets(servers, channels, query);
  const searching = query.trim() !== '';

  const send = () => {
    if (!target || pending) return;
    setPending(true);
    dialogCalls.forward(messageId, target).then(
      () => {
        toast.success('Message transféré');
        onClose();
      },
      (err: unknown) => {
        setPending(false);
        toast.error(errorText(err, 'Erreur lors du transfert'));
      },
    );
  };

  return (
    <Dialog title="Transférer le message" onClose={onClose}>
      <h2>Transférer le message</h2>
      <input type="text" aria-label="Rechercher" placeholder="Rechercher un serveur ou canal..." value={query} onChange={(e) => setQuery(e.target.value)} autoFocus />
      <div className="qn-forward-list">
        {groups.length === 0 && <p>Aucun résultat</p>}
        {groups.map(({ server, channels: list }) => {
          const expanded = searching || !!open[server.id];
          return (
            <div key={server.id} className="qn-forward-server">
              <button type="button" aria-expanded={expanded} onClick={() => setOpen((o) => ({ ...o, [server.id]: !expanded }))}>
                {expanded ? '▾' : '▸'} {server.name}
              </button>
              {expanded && (
                <ul>
                  {list.map((c) => {
                    const current = c.id === channelId;
                    return (
                      <li key={c.id}>
                        <label className={current ? 'qn-forward-current' : ''}>
                          <input type="radio" name="qn-forward-target" disabled={current} checked={target === c.id} onChange={() => setTarget(c.id)} />#{c.name}
                          {current && ' (canal actuel)'}
                        </label>
                      </li>
                    );
                  })}
                </ul>
              )}
            </div>
          );
        })}
      </div>
      <p>{target ? 'Canal sélectionné' : 'Sélectionne un canal de destination'}</p>
      <div className="qn-dialog-buttons">
        <button type="button" onClick={onClose}>
          Annuler
        </button>
        <button type="button" className="qn-primary" disabled={!target || pending} onClick={send}>
          {pending ? 'Transfert...' : 'Transférer'}
        </button>
      </div>
    </Dialog>
  );
}
