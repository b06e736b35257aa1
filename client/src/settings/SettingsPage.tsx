import { useNavigate } from 'react-router';
import { useAuthStore } from '../core/session/authStore';
import { APP_VERSION } from '../core/session/env';
import { usePageTitle } from '../shared/usePageTitle';

export default function SettingsPage() {
  usePageTitle('Paramètres');
  const logout = useAuthStore((s) => s.logout);
  const navigate = useNavigate();
  return (
    <div className="qn-settings-page">
      <nav aria-label="Paramètres">
        <h1>Paramètres</h1>
        <button type="button" aria-label="Fermer les paramètres" onClick={() => navigate(-1)}>
          ✕
        </button>
        <hr />
        <button
          type="button"
          onClick={async () => {
            await logout();
            navigate('/login', { replace: true });
          }}
        >
          Déconnexion
        </button>
        <p>Quillnest v{APP_VERSION}</p>
      </nav>
    </div>
  );
}
