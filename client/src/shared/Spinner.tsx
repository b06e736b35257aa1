import './Spinner.css';

export function Spinner({ fullScreen = false }: { fullScreen?: boolean }) {
  return (
    <div className={fullScreen ? 'qn-spinner-wrap qn-spinner-full' : 'qn-spinner-wrap'} role="status" aria-label="Chargement">
      <div className="qn-spinner" />
    </div>
  );
}
