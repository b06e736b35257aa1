import { useId, useState } from 'react';
import { useMutation, useQuery } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { ask } from '../../shared/confirm';
import { adminApi } from './adminApi';
import { adminKeys } from './adminKeys';
import { PURGE_DEFAULT, PURGE_MAX, purgeBody, purgeLimit } from './purgeModel';
import './admin.css';

const TEXT_TYPES = ['text', 'announcement'];

/** Bulk deletion of the newest messages of a text channel, optionally before a date. */
export function PurgePanel({ serverId }: { serverId: string }) {
  const channels = useQuery({ queryKey: adminKeys.purgeChannels(serverId), queryFn: () => adminApi.channels(serverId) });
  const textChannels = (channels.data ?? []).filter((c) => TEXT_TYPES.includes(c.type));
  const [channelId, setChannelId] = useState('');
  const [before, setBefore] = useState('');
  const [count, setCount] = useState(String(PURGE_DEFAULT));
  const id = useId();
  const limit = purgeLimit(count);
  const body = limit === null ? null : purgeBody(before, limit);
  const purge = useMutation({
    mutationFn: (b: { before?: string; limit: number }) => adminApi.purge(channelId, b),
    onSuccess: (r) => toast.success(`${Number(r?.deleted) || 0} messages supprimés`),
    onError: () => toast.error('Erreur lors de la purge'),
  });
  const start = async () => {
    if (!body || !channelId) return;
    const yes = await ask({ title: 'Purge de messages', message: `Purger jusqu'à ${body.limit} messages ? Action irréversible.`, danger: true, confirmLabel: 'Purger' });
    if (yes) purge.mutate(body);
  };
  return (
    <section className="qn-admin-section">
      <h2>Purge de messages</h2>
      <p className="qn-admin-lead">Supprime des messages en masse dans un canal. Action irréversible.</p>
      <div className="qn-admin-field">
        <label htmlFor={`${id}-channel`}>Canal</label>
        <select id={`${id}-channel`} value={channelId} onChange={(e) => setChannelId(e.target.value)}>
          <option value="">Choisir un canal...</option>
          {textChannels.map((c) => (
            <option key={c.id} value={c.id}>{`#${c.name}`}</option>
          ))}
        </select>
      </div>
      <div className="qn-admin-field">
        <label htmlFor={`${id}-before`}>Avant (optionnel)</label>
        <input id={`${id}-before`} type="datetime-local" value={before} onChange={(e) => setBefore(e.target.value)} />
      </div>
      <div className="qn-admin-field">
        <label htmlFor={`${id}-count`}>Nombre de messages</label>
        <input id={`${id}-count`} type="number" min={1} max={PURGE_MAX} step={1} value={count} onChange={(e) => setCount(e.target.value)} aria-invalid={limit === null} />
        {limit === null && <small role="alert">Entre 1 et 1000 messages.</small>}
        {limit !== null && !body && <small role="alert">Date invalide.</small>}
      </div>
      <button type="button" className="qn-admin-button qn-admin-danger" disabled={!channelId || !body || purge.isPending} onClick={() => void start()}>
        {purge.isPending ? 'Purge en cours...' : 'Purger les messages'}
      </button>
    </section>
  );
}
