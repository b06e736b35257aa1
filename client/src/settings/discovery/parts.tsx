import { ServiceImage } from '../../core/session/ServiceImage';

/** Icon of a server, or its first letter. */
export function ServerInitial({ name, icon, size = 48 }: { name: string; icon?: string | null; size?: number }) {
  return (
    <span className="qn-disc-icon-pic" style={{ width: size, height: size }} aria-hidden="true">
      {icon ? <ServiceImage src={icon} alt="" loading="lazy" /> : ([...(name ?? '')][0] ?? '?').toUpperCase()}
    </span>
  );
}

export function Skeletons({ count = 6, className = 'qn-disc-card qn-disc-skeleton' }: { count?: number; className?: string }) {
  return (
    <ul className="qn-disc-grid" aria-busy="true" aria-label="Chargement">
      {Array.from({ length: count }, (_, i) => (
        <li key={i} className={className} data-testid="skeleton" />
      ))}
    </ul>
  );
}
