import './Avatar.css';

/** A user's picture, or the first letter of the name on the accent colour when there is none. */
export function Avatar({ name, src, size = 32 }: { name: string; src?: string | null; size?: number }) {
  return (
    <span className="qn-avatar-pic" style={{ width: size, height: size, fontSize: size * 0.45 }} aria-hidden="true">
      {src ? <img src={src} alt="" loading="lazy" decoding="async" /> : ([...(name ?? '')][0] ?? '?').toUpperCase()}
    </span>
  );
}
