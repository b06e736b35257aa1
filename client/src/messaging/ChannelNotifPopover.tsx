import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { useNotificationMuteStore } from '../core/notifications/notificationMuteStore';
import { useNarrowWindow } from '../shared/useNarrowWindow';
import { messageCalls } from './messageApi';

const LEVELS = [
  ['inherit', 'Par défaut du serveur', 'Suit les paramètres du serveur'],
  ['all', 'Tous les messages', 'Notification pour chaque message'],
  ['mentions', 'Mentions seulement', 'Uniquement les @mentions et réponses'],
  ['nothing', 'Aucune notification', 'Silencieux pour ce canal'],
] as const;

export function ChannelNotifPopover({ channelId, onClose, anchor }: { channelId: string; onClose: () => void; anchor: HTMLElement | null }) {
  const narrow = useNarrowWindow();
  const ref = useRef<HTMLDivElement>(null);
  const [level, setLevel] = useState('inherit');
  const [muted, setMuted] = useState(false);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    messageCalls.getChannelNotif(channelId).then(
      (d) => {
        setLevel(typeof d?.level === 'string' ? d.level : 'inherit');
        setMuted(d?.muted === true);
      },
      () => {},
    );
  }, [channelId]);

  useEffect(() => {
    const onDown = (e: MouseEvent) => {
      const t = e.target as Node;
      if (!ref.current?.contains(t) && !anchor?.contains(t)) onClose();
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [anchor, onClose]);

  const apply = () => {
    setSaving(true);
    messageCalls.setChannelNotif(channelId, level, muted).then(
      () => {
        useNotificationMuteStore.getState().setMuted(channelId, muted);
        toast.success('Préférences sauvegardées');
        onClose();
      },
      () => {
        setSaving(false);
        toast.error('Erreur de sauvegarde');
      },
    );
  };

  const body = (
    <div ref={ref} className={narrow ? 'qn-notif-pop qn-sheet' : 'qn-notif-pop'} role="dialog" aria-label="Notifications du canal">
      <fieldset>
        {LEVELS.map(([value, label, hint]) => (
          <label key={value}>
            <input type="radio" name="qn-notif-level" value={value} checked={level === value} onChange={() => setLevel(value)} />
            <span>{label}</span>
            <small>{hint}</small>
          </label>
        ))}
      </fieldset>
      <label>
        <input type="checkbox" checked={muted} onChange={(e) => setMuted(e.target.checked)} />
        <span>Mettre en sourdine</span>
        <small>Aucun son ni badge</small>
      </label>
      <button type="button" onClick={apply} disabled={saving}>
        {saving ? 'Enregistrement…' : 'Appliquer'}
      </button>
    </div>
  );
  return narrow ? <div className="qn-sheet-backdrop">{body}</div> : body;
}
