import './TypingDots.css';

/** Three dots bouncing one after the other beside a typing line. */
export function TypingDots() {
  return (
    <span className="qn-dots" aria-hidden="true">
      <i />
      <i />
      <i />
    </span>
  );
}
