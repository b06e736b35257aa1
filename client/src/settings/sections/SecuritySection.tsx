import { useEffect, useRef, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import QRCode from 'qrcode';
import client, { errorText } from '../../core/session/client';
import { useAuthStore, type User } from '../../core/session/authStore';
import { accountKeys } from './accountKeys';
import { twoFactorDigits } from './accountModel';
import { PasswordInput } from './PasswordInput';
import './account.css';

interface Setup {
  secret: string;
  qr_url: string;
  backup_codes?: string[];
}

type Step = { kind: 'idle' } | { kind: 'setup'; setup: Setup } | { kind: 'confirm' };

/** The otpauth address drawn here, so the secret never leaves for an image service. */
function QrCode({ text }: { text: string }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [drawn, setDrawn] = useState(false);
  useEffect(() => {
    let alive = true;
    setDrawn(false);
    if (canvas.current) {
      QRCode.toCanvas(canvas.current, text, { width: 180, margin: 1 }).then(
        () => alive && setDrawn(true),
        () => {},
      );
    }
    return () => {
      alive = false;
    };
  }, [text]);
  return (
    <div className="qn-acc-qr">
      {!drawn && <span>Chargement...</span>}
      <canvas ref={canvas} role="img" aria-label="QR code de l'authentification à deux facteurs" hidden={!drawn} data-testid="totp-qr" />
    </div>
  );
}

function CodeField({ value, onChange, label }: { value: string; onChange: (v: string) => void; label: string }) {
  return (
    <label>
      {label}
      <input
        value={value}
        inputMode="numeric"
        autoComplete="one-time-code"
        placeholder="000000"
        maxLength={6}
        onChange={(e) => onChange(twoFactorDigits(e.target.value))}
      />
    </label>
  );
}

export default function SecuritySection() {
  const queryClient = useQueryClient();
  const [step, setStep] = useState<Step>({ kind: 'idle' });
  const [code, setCode] = useState('');
  // turning it on takes the account's password too, so a session alone cannot lock its owner out
  const [password, setPassword] = useState('');
  const [sending, setSending] = useState(false);
  const { data: me } = useQuery({
    queryKey: accountKeys.me(),
    queryFn: async () => {
      const { data } = await client.get<User>('/users/me');
      useAuthStore.getState().updateMe({ totp_enabled: data.totp_enabled });
      return data;
    },
    staleTime: 60_000,
  });
  const storeUser = useAuthStore((s) => s.user);
  const enabled = !!(me ?? storeUser)?.totp_enabled;

  const back = () => {
    setCode('');
    setPassword('');
    setStep({ kind: 'idle' });
  };
  const startSetup = async () => {
    setSending(true);
    try {
      const { data } = await client.post<Setup>('/auth/2fa/setup');
      setCode('');
      setStep({ kind: 'setup', setup: data });
    } catch (err) {
      toast.error(errorText(err, "Impossible d'initialiser le 2FA"));
    } finally {
      setSending(false);
    }
  };
  const send = async (path: 'confirm' | 'disable') => {
    setSending(true);
    try {
      await client.post(`/auth/2fa/${path}`, path === 'confirm' ? { code, password } : { code });
      await queryClient.invalidateQueries({ queryKey: accountKeys.me() });
      back();
    } catch (err) {
      toast.error(errorText(err, 'Code invalide'));
    } finally {
      setSending(false);
    }
  };

  return (
    <div className="qn-acc">
      <h2>Sécurité</h2>
      <section className="qn-acc-card" aria-labelledby="qn-acc-2fa">
        <h3 id="qn-acc-2fa">Authentification à deux facteurs</h3>
        {step.kind === 'idle' && (
          <div className="qn-acc-row">
            <p className="qn-acc-grow qn-acc-muted">{enabled ? 'Activée — votre compte est protégé' : 'Désactivée'}</p>
            {enabled ? (
              <button type="button" className="qn-acc-danger" onClick={() => setStep({ kind: 'confirm' })}>
                Désactiver
              </button>
            ) : (
              <button type="button" className="qn-acc-primary" disabled={sending} onClick={() => void startSetup()}>
                Activer
              </button>
            )}
          </div>
        )}
        {step.kind === 'setup' && (
          <form
            className="qn-acc-card"
            onSubmit={(e) => {
              e.preventDefault();
              if (code.length === 6 && password) void send('confirm');
            }}
          >
            <p>1. Scannez ce QR code avec votre app d&apos;authentification</p>
            <QrCode text={step.setup.qr_url} />
            <p className="qn-acc-muted">
              Ou entrez manuellement : <span className="qn-acc-secret" data-testid="totp-secret">{step.setup.secret}</span>
            </p>
            <CodeField label="2. Entrez le code généré par l'app" value={code} onChange={setCode} />
            <PasswordInput label="3. Mot de passe actuel" value={password} onChange={setPassword} autoComplete="current-password" />
            <div className="qn-acc-row">
              <button type="button" onClick={back}>
                Annuler
              </button>
              <button type="submit" className="qn-acc-primary" disabled={sending || code.length !== 6 || !password}>
                {sending ? 'Vérification...' : "Confirmer l'activation"}
              </button>
            </div>
            {!!step.setup.backup_codes?.length && (
              <div>
                <p>Codes de secours (conservez-les précieusement !) :</p>
                <ul className="qn-acc-codes" aria-label="Codes de secours">
                  {step.setup.backup_codes.map((c) => (
                    <li key={c}>{c}</li>
                  ))}
                </ul>
              </div>
            )}
          </form>
        )}
        {step.kind === 'confirm' && (
          <form
            className="qn-acc-card"
            onSubmit={(e) => {
              e.preventDefault();
              if (code.length === 6) void send('disable');
            }}
          >
            <CodeField label="Entrez votre code 2FA pour désactiver :" value={code} onChange={setCode} />
            <div className="qn-acc-row">
              <button type="button" onClick={back}>
                Annuler
              </button>
              <button type="submit" className="qn-acc-danger" disabled={sending || code.length !== 6}>
                Désactiver
              </button>
            </div>
          </form>
        )}
      </section>
    </div>
  );
}
