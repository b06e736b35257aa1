import { useState } from 'react';
import { errorText } from '../../core/session/client';
import { AuditEntryRow } from './AuditEntryRow';
import { AUDIT_ACTIONS, actionLabel, dialogEntries } from './auditModel';
import { useAuditLog } from './useAuditLog';
import './admin.css';

/** The settings dialog's audit log: entries as received, filtered on one exact action. */
export function AuditLogDialogTab({ serverId }: { serverId: string }) {
  const audit = useAuditLog(serverId);
  const [action, setAction] = useState('all');
  const entries = dialogEntries(audit.data ?? [], action);
  const now = Date.now();
  return (
    <div className="qn-settings-panel">
      <h2>Journal d'audit</h2>
      <p>Historique des actions effectuées sur le serveur.</p>
      <label className="qn-settings-field">
        <span>Filtrer par type d'action</span>
        <select value={action} onChange={(e) => setAction(e.target.value)}>
          <option value="all">Toutes les actions</option>
          {AUDIT_ACTIONS.map((a) => (
            <option key={a.action} value={a.action}>
              {a.label}
            </option>
          ))}
        </select>
      </label>
      {audit.isPending ? (
        <p>Chargement...</p>
      ) : audit.isError ? (
        <p role="alert">{errorText(audit.error, "Impossible de charger le journal d'audit.")}</p>
      ) : entries.length === 0 ? (
        <p className="qn-settings-empty">Aucune entrée dans le journal.</p>
      ) : (
        <ul className="qn-audit-list" aria-label="Entrées du journal">
          {entries.map((e) => (
            <AuditEntryRow key={e.id} entry={e} what={actionLabel(e.action)} now={now} />
          ))}
        </ul>
      )}
    </div>
  );
}
