import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { errorText } from '../../core/session/client';
import { adminApi } from './adminApi';
import { adminKeys } from './adminKeys';
import { reasonLabel, statusLabel } from './reportsModel';
import './admin.css';

/** Reported messages of the server; a pending one can be resolved or dismissed. */
export function ReportsPanel({ serverId }: { serverId: string }) {
  const queryClient = useQueryClient();
  const reports = useQuery({ queryKey: adminKeys.reports(serverId), queryFn: () => adminApi.reports(serverId), retry: false });
  const settle = useMutation({
    mutationFn: ({ id, status }: { id: string; status: 'resolved' | 'dismissed' }) => adminApi.settleReport(serverId, id, status),
    onSuccess: () => void queryClient.invalidateQueries({ queryKey: adminKeys.reports(serverId) }),
    onError: () => toast.error('Erreur lors de la mise à jour'),
  });
  return (
    <section className="qn-admin-section">
      <h2>Signalements</h2>
      {reports.isPending ? (
        <p>Chargement...</p>
      ) : reports.isError ? (
        <p role="alert">{errorText(reports.error, 'Impossible de charger les signalements.')}</p>
      ) : reports.data.length === 0 ? (
        <p className="qn-admin-empty">Aucun signalement.</p>
      ) : (
        <ul className="qn-reports" aria-label="Signalements">
          {reports.data.map((r) => (
            <li key={r.id} aria-label={`Signalement de ${r.reporter_username}`}>
              <div className="qn-reports-head">
                <span className={`qn-reports-badge is-${r.status}`}>{statusLabel(r.status)}</span>
                <strong>{reasonLabel(r.reason)}</strong>
                <span>{`par ${r.reporter_username}`}</span>
                <time dateTime={r.created_at}>{new Date(r.created_at).toLocaleString('fr-FR', { dateStyle: 'short', timeStyle: 'short' })}</time>
              </div>
              {r.message_content === null ? <em>Message supprimé depuis</em> : <blockquote>{`"${r.message_content}"`}</blockquote>}
              {r.comment && <p className="qn-reports-comment">{r.comment}</p>}
              {r.status === 'pending' && (
                <div className="qn-admin-filters">
                  <button type="button" className="qn-admin-button qn-admin-primary" disabled={settle.isPending} onClick={() => settle.mutate({ id: r.id, status: 'resolved' })}>
                    Marquer comme résolu
                  </button>
                  <button type="button" className="qn-admin-button" disabled={settle.isPending} onClick={() => settle.mutate({ id: r.id, status: 'dismissed' })}>
                    Rejeter
                  </button>
                </div>
              )}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
