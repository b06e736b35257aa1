import toast from 'react-hot-toast';
import { useAuthStore } from '../../core/session/authStore';
import { APP_VERSION } from '../../core/session/env';
import { DeleteAccountCard } from './DeleteAccountCard';

/** Empties every device-local key (theme, drafts, the desktop host's session tokens…), then starts afresh. */
export function clearLocalCache(reload: () => void = () => window.location.reload()): void {
  localStorage.clear();
  toast.success('Cache vidé — rechargement...');
  setTimeout(reload, 800);
}

export default function AdvancedSection() {
  const userId = useAuthStore((s) => s.user?.id ?? '');
  const copyId = async () => {
    try {
      await navigator.clipboard.writeText(userId);
      toast.success('ID copié');
    } catch {
      // the clipboard refused: nothing was copied
    }
  };
  return (
    <>
      <h2>Avancé</h2>
      <div className="qn-prefs-block">
        <h3>Cache local</h3>
        <button type="button" className="qn-prefs-button" onClick={() => clearLocalCache()}>
          Vider le cache
        </button>
      </div>
      <div className="qn-prefs-block">
        <h3>Informations de débogage</h3>
        <p className="qn-prefs-mono">UserID: {userId}</p>
        <p className="qn-prefs-mono">Version: {APP_VERSION}</p>
        <p className="qn-prefs-mono">UA: {navigator.userAgent.slice(0, 60)}...</p>
        <button type="button" className="qn-prefs-button" onClick={copyId}>
          Copier l'ID utilisateur
        </button>
      </div>
      <DeleteAccountCard />
    </>
  );
}
