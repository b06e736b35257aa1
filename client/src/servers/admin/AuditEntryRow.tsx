import { actorName, auditAge, detailsLine, type AuditEntry } from './auditModel';

/** One log line: actor and what happened, the target, the first details and the age. */
export function AuditEntryRow({ entry, what, now }: { entry: AuditEntry; what: string; now: number }) {
  const details = detailsLine(entry.details);
  return (
    <li className="qn-audit-row">
      <span className="qn-audit-main">
        <strong>{actorName(entry)}</strong> {what}
        {entry.target_name && <span className="qn-audit-target">{` → ${entry.target_name}`}</span>}
      </span>
      {details && <small className="qn-audit-details">{details}</small>}
      <time dateTime={entry.created_at} className="qn-audit-age">
        {auditAge(entry.created_at, now)}
      </time>
    </li>
  );
}
