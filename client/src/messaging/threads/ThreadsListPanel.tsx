import { useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { MessageSquare, Plus, X } from 'lucide-react';
import { errorText } from '../../core/session/client';
import { relativeFr } from '../markdown';
import { sideCalls } from '../sideApi';
import { sideKeys } from '../sideKeys';
import { badgeText, messagesText, threadRowName } from './threadModel';
import { SideDialogForm } from './SideDialogForm';
import './threads.css';
import { useEscapeToClose } from '../../shared/useEscapeToClose';

interface Props {
  serverId: string;
  channelId: string;
  onOpen: (threadId: string) => void;
  onClose: () => void;
}

function NewThreadDialog({ serverId, channelId, onDone, onCancel }: { serverId: string; channelId: string; onDone: (id: string) => void; onCancel: () => void }) {
  const qc = useQueryClient();
  const [title, setTitle] = useState('');
  const [first, setFirst] = useState('');
  const [busy, setBusy] = useState(false);
  const submit = () => {
    if (busy) return;
    if (!first.trim()) return void toast.error('Le premier message est requis');
    setBusy(true);
    sideCalls
      .createThread(serverId, channelId, { title: title.trim() || 'Nouveau fil', first_message: first.trim() })
      .then(
        (r) => {
          toast.success('Fil créé !');
          void qc.invalidateQueries({ queryKey: sideKeys.threads(channelId) });
          setTitle('');
          setFirst('');
          onDone(r.thread.id);
        },
        (e) => toast.error(errorText(e, 'Erreur lors de la création')),
      )
      .finally(() => setBusy(false));
  };
  return (
    <SideDialogForm title="Nouveau fil" onSubmit={submit} onClose={onCancel} canSubmit={!!first.trim()} busy={busy} submitLabel="Créer le fil" busyLabel="Création...">
      <label>
        Titre du fil
        <input autoFocus placeholder="Ex: Question sur la config" value={title} maxLength={100} onChange={(e) => setTitle(e.target.value)} />
      </label>
      <label>
        Premier message *
        <textarea
          placeholder="Écrivez votre premier message..."
          value={first}
          onChange={(e) => setFirst(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
              e.preventDefault();
              submit();
            }
          }}
        />
      </label>
      <p className="qn-hint">Ctrl+Entrée pour valider</p>
    </SideDialogForm>
  );
}

/** The channel's threads; choosing one opens it in the thread panel. */
export default function ThreadsListPanel({ serverId, channelId, onOpen, onClose }: Props) {
  const [creating, setCreating] = useState(false);
  const { data } = useQuery({ queryKey: sideKeys.threads(channelId), queryFn: () => sideCalls.threads(serverId, channelId), staleTime: 10_000 });
  const threads = data ?? [];
  useEscapeToClose(!creating, onClose);
  const now = Date.now();
  return (
    <aside className="qn-side-panel qn-threads" aria-label="Fils de discussion">
      <header>
        <h2>Fils de discussion</h2>
        <button type="button" aria-label="Créer un nouveau fil de discussion" title="Créer un nouveau fil de discussion" onClick={() => setCreating(true)}>
          <Plus size={16} aria-hidden="true" />
        </button>
        <button type="button" aria-label="Fermer les fils de discussion" onClick={onClose}>
          <X size={16} aria-hidden="true" />
        </button>
      </header>
      {threads.length === 0 ? (
        <div className="qn-side-empty">
          <p>Aucun fil de discussion</p>
          <p>Cliquez sur + pour en créer un</p>
        </div>
      ) : (
        <ul className="qn-thread-rows">
          {threads.map((t) => {
            const rel = relativeFr(Date.parse(t.last_activity), now);
            const unread = t.unread_count ?? 0;
            return (
              <li key={t.id}>
                <button type="button" aria-label={threadRowName(t, rel)} onClick={() => onOpen(t.id)}>
                  <MessageSquare size={16} aria-hidden="true" />
                  <span className="qn-thread-title">{t.title}</span>
                  {unread > 0 && <span className="qn-thread-badge">{badgeText(unread)}</span>}
                  <span className="qn-thread-meta">
                    {messagesText(t.message_count)} · {t.creator_username} · {rel}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
      <footer>
        <button type="button" onClick={() => setCreating(true)}>
          Nouveau fil
        </button>
      </footer>
      {creating && (
        <NewThreadDialog
          serverId={serverId}
          channelId={channelId}
          onCancel={() => setCreating(false)}
          onDone={(id) => {
            setCreating(false);
            onOpen(id);
          }}
        />
      )}
    </aside>
  );
}
