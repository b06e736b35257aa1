import { useState } from 'react';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { errorText } from '../../core/session/client';
import { composerKeys } from '../queryKeys';
import { shortDate, withDefaults } from '../list/timeLabels';
import { cancelScheduled, fetchScheduled, scheduleMessage } from './composerApi';
import { useUserSettings } from '../queries';

const pad = (n: number) => String(n).padStart(2, '0');

/** `yyyy-MM-ddTHH:mm` in local time, the value format of a date-time field. */
export function localDateTime(d: Date): string {
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

interface Props {
  serverId: string;
  channelId: string;
  text: string;
  /** the message is scheduled: the composer and its draft empty */
  onScheduled: () => void;
}

export function ScheduledPopover({ serverId, channelId, text, onScheduled }: Props) {
  const queryClient = useQueryClient();
  const [when, setWhen] = useState('');
  const key = composerKeys.scheduledMessages(serverId, channelId);
  const pending = useQuery({ queryKey: key, queryFn: () => fetchScheduled(serverId, channelId), staleTime: 15_000 });
  const settings = withDefaults(useUserSettings().data);
  const trimmed = text.trim();

  const schedule = useMutation({
    mutationFn: () => scheduleMessage(serverId, channelId, trimmed, new Date(when).toISOString()),
    onSuccess: () => {
      toast.success('Message programmé');
      setWhen('');
      onScheduled();
      void queryClient.invalidateQueries({ queryKey: key });
    },
    onError: (err) => toast.error(errorText(err, 'Erreur')),
  });
  const cancel = useMutation({
    mutationFn: (id: string) => cancelScheduled(id),
    onSuccess: () => {
      toast.success('Message annulé');
      void queryClient.invalidateQueries({ queryKey: key });
    },
    onError: () => toast.error("Impossible d'annuler"),
  });

  const submit = () => {
    if (!trimmed) return toast.error('Message vide');
    if (!when || Number.isNaN(new Date(when).getTime())) return toast.error('Choisir une date');
    schedule.mutate();
  };

  return (
    <div className="qn-composer-popover" role="dialog" aria-label="Programmer un message">
      <div className="qn-composer-popover-title">Programmer un message</div>
      <p className="qn-scheduled-preview">{trimmed || "Écris un message dans l'input avant de programmer."}</p>
      <input
        type="datetime-local"
        aria-label="Date d'envoi"
        value={when}
        min={localDateTime(new Date(Date.now() + 60_000))}
        onChange={(e) => setWhen(e.target.value)}
      />
      <button type="button" onClick={submit} disabled={schedule.isPending}>
        {schedule.isPending ? 'Programmation...' : 'Programmer'}
      </button>
      {!!pending.data?.length && (
        <>
          <div className="qn-composer-popover-subtitle">En attente</div>
          <ul className="qn-scheduled-list" aria-label="En attente">
            {pending.data.map((m) => (
              <li key={m.id}>
                <span className="qn-scheduled-date">{shortDate(new Date(m.send_at), settings)}</span>
                <span className="qn-scheduled-content">{m.content}</span>
                <button type="button" aria-label="Annuler le message programmé" onClick={() => cancel.mutate(m.id)}>
                  ✕
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}
