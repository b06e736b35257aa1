import { useState, type FormEvent } from 'react';
import { Link, useNavigate, useSearchParams } from 'react-router';
import toast from 'react-hot-toast';
import { useAuthStore } from '../core/session/authStore';
import { errorText } from '../core/session/client';
import { ADMIN_MAIL, LEGAL_URL } from '../core/session/env';
import { usePageTitle } from '../shared/usePageTitle';
import { filterTotpInput, redirectTarget } from './authRules';
import { Logo3D } from './Logo3D';
import { PasswordField } from './PasswordField';
import './AuthPages.css';

export default function LoginPage() {
  usePageTitle('Connexion');
  const login = useAuthStore((s) => s.login);
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [code, setCode] = useState('');
  const [totpMode, setTotpMode] = useState(false);
  const [submitting, setSubmitting] = useState(false);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (submitting) return;
    setSubmitting(true);
    try {
      await login(email, password, totpMode ? code : undefined);
      navigate(redirectTarget(params.get('redirect')));
    } catch (err) {
      const text = errorText(err, '');
      if (text === 'totp_required') {
        setTotpMode(true);
        setCode('');
        toast('Entrez votre code 2FA');
      } else {
        toast.error(text || 'Erreur de connexion');
      }
    } finally {
      setSubmitting(false);
    }
  };

  return (
    <div className="qn-auth-page">
      <form className="qn-auth-card" onSubmit={submit}>
        <div className="qn-auth-logo">
          <Logo3D size={56} />
        </div>
        <h1>Content de te revoir !</h1>
        <p className="qn-auth-sub">Connecte-toi à ton compte Quillnest</p>

        {totpMode ? (
          <>
            <p className="qn-auth-info">
              La double authentification est activée. Entrez votre code depuis l'application d'authentification, ou l'un de vos codes de secours si vous avez perdu l'accès.
            </p>
            <div className="qn-auth-field">
              <label htmlFor="login-code">Code 2FA ou code de secours</label>
              <input
                id="login-code"
                autoFocus
                inputMode="text"
                autoComplete="one-time-code"
                placeholder="000000"
                maxLength={9}
                value={code}
                onChange={(e) => setCode(filterTotpInput(e.target.value))}
              />
            </div>
            <button type="button" className="qn-auth-back" onClick={() => setTotpMode(false)}>
              ← Retour
            </button>
            <button type="submit" className="qn-auth-submit" disabled={submitting || code.length < 6}>
              {submitting ? 'Connexion...' : 'Valider le code'}
            </button>
          </>
        ) : (
          <>
            <div className="qn-auth-field">
              <label htmlFor="login-email">Email</label>
              <input id="login-email" type="email" required autoFocus autoComplete="email" placeholder="toi@exemple.fr" value={email} onChange={(e) => setEmail(e.target.value)} />
            </div>
            <PasswordField id="login-password" label="Mot de passe" value={password} onChange={setPassword} placeholder="••••••••" autoComplete="current-password" />
            <button type="submit" className="qn-auth-submit" disabled={submitting}>
              {submitting ? 'Connexion...' : 'Se connecter'}
            </button>
            <div className="qn-auth-links">
              <p>
                Pas de compte ? <Link to="/register">S'inscrire</Link>
              </p>
              <p>
                Mot de passe oublié ? <a href={`mailto:${ADMIN_MAIL}`}>Contacter l'administrateur</a>
              </p>
              <p>
                <Link to="/">← Retour à l'accueil</Link>
              </p>
              <p>
                <a href={LEGAL_URL} target="_blank" rel="noopener noreferrer">
                  Mentions légales & confidentialité
                </a>
              </p>
            </div>
          </>
        )}
      </form>
    </div>
  );
}
