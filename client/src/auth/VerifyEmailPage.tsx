import { useEffect, useRef, useState, type ClipboardEvent, type FormEvent, type KeyboardEvent } from 'react';
import { Link, Navigate, useLocation, useNavigate } from 'react-router';
import toast from 'react-hot-toast';
import { useAuthStore } from '../core/session/authStore';
import { credentials, type TokenAnswer } from '../core/session/credentials';
import client, { errorText } from '../core/session/client';
import { usePageTitle } from '../shared/usePageTitle';
import { digitsOf } from './authRules';
import './AuthPages.css';

const BOXES = [0, 1, 2, 3];

export default function VerifyEmailPage() {
  usePageTitle('Vérification');
  const navigate = useNavigate();
  const state = (useLocation().state ?? {}) as { email?: unknown; dev_code?: unknown };
  const email = typeof state.email === 'string' ? state.email : '';
  const devCode = typeof state.dev_code === 'string' ? state.dev_code : '';
  const [digits, setDigits] = useState<string[]>(() => {
    const d = digitsOf(devCode);
    return BOXES.map((i) => d[i] ?? '');
  });
  const [submitting, setSubmitting] = useState(false);
  const boxes = useRef<(HTMLInputElement | null)[]>([]);

  useEffect(() => {
    if (email && !devCode) boxes.current[0]?.focus();
  }, [email, devCode]);

  if (!email) return <Navigate to="/register" replace />;

  const setDigit = (i: number, value: string) => {
    const d = digitsOf(value);
    const digit = d[d.length - 1] ?? '';
    setDigits((prev) => prev.map((v, j) => (j === i ? digit : v)));
    if (digit && i < 3) boxes.current[i + 1]?.focus();
  };

  const onKeyDown = (i: number, e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Backspace' && !digits[i] && i > 0) boxes.current[i - 1]?.focus();
  };

  const onPaste = (e: ClipboardEvent<HTMLInputElement>) => {
    e.preventDefault();
    const d = digitsOf(e.clipboardData.getData('text'));
    if (d.length < 4) return;
    setDigits(d.slice(0, 4));
    boxes.current[3]?.focus();
  };

  const code = digits.join('');
  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (code.length !== 4) {
      toast('Entre les 4 chiffres');
      return;
    }
    setSubmitting(true);
    try {
      const { data } = await client.post<TokenAnswer>('/auth/verify-email', { email, code });
      credentials.store(data);
      await useAuthStore.getState().fetchMe();
      toast.success('Compte créé !');
      navigate('/');
    } catch (err) {
      toast.error(errorText(err, 'Code invalide'));
    } finally {
      setSubmitting(false);
    }
  };

  return (
    <div className="qn-auth-page">
      <form className="qn-auth-card" onSubmit={submit}>
        <h1>Vérifie ton email</h1>
        {devCode ? (
          <div className="qn-auth-warning" role="note">
            <strong>⚠ SMTP non configuré — mode self-hosted</strong>
            <p>Ton code est affiché directement ici. Configure SMTP pour envoyer de vrais emails.</p>
          </div>
        ) : (
          <p className="qn-auth-sub">
            Un code de vérification a été envoyé à
            <br />
            <strong>{email}</strong>
          </p>
        )}
        <div className="qn-code-boxes" role="group" aria-label="Code de vérification à 4 chiffres">
          {BOXES.map((i) => (
            <input
              key={i}
              ref={(el) => {
                boxes.current[i] = el;
              }}
              aria-label={`Chiffre ${i + 1} sur 4`}
              inputMode="numeric"
              autoComplete={i === 0 ? 'one-time-code' : 'off'}
              value={digits[i]}
              onChange={(e) => setDigit(i, e.target.value)}
              onKeyDown={(e) => onKeyDown(i, e)}
              onPaste={onPaste}
            />
          ))}
        </div>
        <button type="submit" className="qn-auth-submit" disabled={submitting || code.length !== 4}>
          {submitting ? 'Vérification...' : 'Confirmer le compte'}
        </button>
        <p className="qn-auth-links">
          <Link to="/register">← Recommencer l'inscription</Link>
        </p>
      </form>
    </div>
  );
}
