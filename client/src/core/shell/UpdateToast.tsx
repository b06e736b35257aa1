import toast, { type Toast } from 'react-hot-toast';

export const UPDATE_TOAST_ID = 'app-update';

function UpdateToast({ t }: { t: Toast }) {
  return (
    <span className="qn-update-toast">
      <button
        type="button"
        className="qn-update-reload"
        onClick={() => {
          toast.dismiss(t.id);
          window.location.reload();
        }}
      >
        Nouvelle version disponible — <b>cliquer pour recharger</b>
      </button>
      <button type="button" aria-label="Plus tard" title="Plus tard" onClick={() => toast.dismiss(t.id)}>
        ✕
      </button>
    </span>
  );
}

export function showUpdateToast(): void {
  toast((t) => <UpdateToast t={t} />, { id: UPDATE_TOAST_ID, icon: '🔄', duration: Infinity });
}
