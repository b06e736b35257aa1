/** A labelled bar filled to a percentage, the figure also written out. */
export function PercentBar({ label, percent, caption }: { label: string; percent: number; caption: string }) {
  return (
    <div className="qn-stats-rate">
      <span>{label}</span>
      <div className="qn-stats-bar" role="progressbar" aria-label={label} aria-valuenow={percent} aria-valuemin={0} aria-valuemax={100}>
        <span style={{ width: `${percent}%` }} />
      </div>
      <small>{caption}</small>
    </div>
  );
}
