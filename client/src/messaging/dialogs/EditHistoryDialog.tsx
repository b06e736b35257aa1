import { useQuery } from '@tanstack/react-query';
import { Dialog } from '../../shared/Dialog';
import { dialogKeys } from '../queryKeys';
import { fullTime, type UserSettings } from '../list/timeLabels';
import { dialogCalls } from './dialogApi';
import './dialogs.css';

export function EditHistoryDialog({ messageId, settings, onClose }: { messageId: string; settings: UserSettings; onClose: () => void }) {
  const { data, isPending } = useQuery({ queryKey: dialogKeys.messageEdits(messageId), queryFn: () => dialogCalls.edits(messageId), staleTime: 30_000 });
  const edits = data ?? [];
  return (
    <Dialog title="Historique des modifications" onClose={onClose}>
      <h2>Historique des modifications</h2>
      {!isPending && edits.length === 0 && <p>Aucun historique disponible.</p>}
      <ol className="qn-edit-list">
        {edits.map((e, i) => (
          <li key={i}>
            <time dateTime={e.edited_at}>{Number.isFinite(Date.parse(e.edited_at)) ? fullTime(new Date(e.edited_at), settings) : ''}</time>
            <div className="qn-edit-content">{e.content ?? ''}</div>
          </li>
        ))}
      </ol>
      <div className="qn-dialog-buttons">
        <button type="button" onClick={onClose}>
          Fermer
        </button>
      </div>
    </Dialog>
  );
}
