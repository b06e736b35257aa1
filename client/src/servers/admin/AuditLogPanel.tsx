import { useState } from 'react';
import { AuditEntryRow } from './AuditEntryRow';
import { PANEL_FILTERS, actionSentence, auditPage, foundLine, panelEntries } from './auditModel';
import { useAuditLog } from './useAuditLog';
import { PermissionHint } from './PermissionHint';
import './admin.css';

/** The admin panel's audit log: oldest first, action and user filters, pages of 50. */
export function AuditLogPanel({ serverId }: { serverId: string }) {
  const audit = useAuditLog(serverId);
  const [action, setAction] = useState('all');
  const [user, setUser] = useState('');
  const [pages, setPages] = useState(1);
  const entries = panelEntries(audit.data ?? [], action, user);
  const { shown, more } = auditPage(entries, pages);
  const now = Date.now();
  return (
    <section className="qn-admin-section">
      <h2>Journal d'audit</h2>
      <p className="qn-admin-lead">Historique chronologique des actions effectuées sur le serveur.</p>
      {audit.isError ? (
        <PermissionHint text="Impossible de charger le journal d'audit." />
      ) : (
        <>
          <div className="qn-admin-filters">
            <select
              aria-label="Filtrer par type d'action"
              value={action}
              onChange={(e) => {
                setAction(e.target.value);
                setPages(1);
              }}
            >
              <option value="all">Toutes les actions</option>
              {PANEL_FILTERS.map(([value, label]) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
            <input
              type="search"
              aria-label="Filtrer par utilisateur"
              placeholder="Filtrer par utilisateur..."
              value={user}
              onChange={(e) => {
                setUser(e.target.value);
                setPages(1);
              }}
            />
          </div>
          {audit.isPending ? (
            <p>Chargement...</p>
          ) : (
            <>
              <p className="qn-admin-count" role="status">
                {foundLine(entries.length)}
              </p>
              <ul className="qn-audit-list" aria-label="Entrées du journal">
                {shown.map((e) => (
                  <AuditEntryRow key={e.id} entry={e} what={actionSentence(e.action)} now={now} />
                ))}
              </ul>
              {more && (
                <button type="button" className="qn-admin-button" onClick={() => setPages((p) => p + 1)}>
                  {more}
                </button>
              )}
            </>
          )}
        </>
      )}
    </section>
  );
}
