import { useState, type FormEvent } from 'react';
import { Link, useNavigate } from 'react-router';
import toast from 'react-hot-toast';
import { useAuthStore } from '../core/session/authStore';
import { errorText } from '../core/session/client';
import { LEGAL_URL } from '../core/session/env';
import { usePageTitle } from '../shared/usePageTitle';
import { passwordStrength } from './authRules';
import { Logo3D } from './Logo3D';
import { PasswordField } from './PasswordField';
import './AuthPages.css';

export default function RegisterPage() {
  usePageTitle('Inscription');
  const register = useAuthStore((s) => s.register);
  const navigate = useNavigate();
  const [username, setUsername] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [confirm, setConfirm] = useState('');
  const [submitting, setSubmitting] = useState(false);
  const strength = passwordStrength(password);
  const mismatch = confirm !== '' && confirm !== password;

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (submitting) return;
    if (password !== confirm) {
      toast.error('Les mots de passe ne correspondent pas');
      return;
    }
    setSubmitting(true);
    try {
      await register(username, email, password);
      navigate('/friends');
    } catch (err) {
      toast.error(errorText(err, "Erreur lors de l'inscription"));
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
        <h1>Créer un compte</h1>
        <p className="qn-auth-sub">Rejoins Quillnest gratuitement</p>

        <div className="qn-auth-field">
          <label htmlFor="register-username">Nom d'utilisateur</label>
          <input
            id="register-username"
            required
            minLength={2}
            maxLength={32}
            autoFocus
            autoCapitalize="none"
            autoCorrect="off"
            spellCheck={false}
            autoComplete="username"
            placeholder="tonpseudo"
            value={username}
            onChange={(e) => setUsername(e.target.value)}
          />
        </div>
        <div className="qn-auth-field">
          <label htmlFor="register-email">Email</label>
          <input id="register-email" type="email" required autoComplete="email" placeholder="toi@exemple.fr" value={email} onChange={(e) => setEmail(e.target.value)} />
        </div>
        <PasswordField
          id="register-password"
          label={
            <>
              Mot de passe
              {strength && (
                <span className="qn-strength-label" style={{ color: strength.color }}>
                  {strength.label}
                </span>
              )}
            </>
          }
          value={password}
          onChange={setPassword}
          placeholder="8 caractères minimum"
          minLength={8}
          autoComplete="new-password"
        />
        {strength && (
          <div className="qn-strength-bars" aria-hidden="true">
            {[0, 1, 2, 3, 4].map((i) => (
              <span key={i} style={i < strength.points ? { background: strength.color } : undefined} />
            ))}
          </div>
        )}
        <PasswordField
          id="register-confirm"
          label="Confirmer le mot de passe"
          value={confirm}
          onChange={setConfirm}
          placeholder="Répéter le mot de passe"
          autoComplete="new-password"
          invalid={mismatch}
          toggle={false}
        />
        {mismatch && <p className="qn-auth-error">Les mots de passe ne correspondent pas</p>}

        <button type="submit" className="qn-auth-submit" disabled={submitting || mismatch}>
          {submitting ? 'Création...' : 'Créer un compte'}
        </button>
        <p className="qn-auth-legal">
          En créant un compte, vous acceptez les{' '}
          <a href={LEGAL_URL} target="_blank" rel="noopener noreferrer">
            conditions d'utilisation et la politique de confidentialité
          </a>
          .
        </p>
        <div className="qn-auth-links">
          <p>
            Déjà un compte ? <Link to="/login">Se connecter</Link>
          </p>
          <p>
            <Link to="/">← Retour à l'accueil</Link>
          </p>
        </div>
      </form>
    </div>
  );
}
