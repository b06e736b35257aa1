import { useState } from 'react';
import { useNavigate } from 'react-router';
import toast from 'react-hot-toast';
import client, { errorText } from '../../core/session/client';
import { useAuthStore } from '../../core/session/authStore';
import { canDeleteAccount } from './accountModel';
import { PasswordInput } from './PasswordInput';
import './account.css';

/** The danger zone of the advanced settings: deleting the account for good. */
export function DeleteAccountCard() {
  const username = useAuthStore((s) => s.user?.username ?? '');
  const navigate = useNavigate();
  const [open, setOpen] = useState(false);
  const [typed, setTyped] = useState('');
  const [password, setPassword] = useState('');
  const [sending, setSending] = useState(false);
  const close = () => {
    setOpen(false);
    setTyped('');
    setPassword('');
  };
  const submit = async (e: React.FormEvent) => {
    e.preventDefault();
    if (!canDeleteAccount(typed, username, password)) return;
    setSending(true);
    try {
      await client.delete('/users/me', { data: { password } });
    } catch (err) {
      toast.error(errorText(err, 'Erreur suppression'));
      setSending(false);
      return;
    }
    await useAuthStore.getState().logout();
    navigate('/login', { replace: true });
  };
  return (
    <section className="qn-acc-card qn-acc" aria-labelledby="qn-acc-danger">
      <h3 id="qn-acc-danger">Zone dangereuse</h3>
      <p className="qn-acc-muted">La suppression du compte est irréversible.</p>
      {!open ? (
        <div>
          <button type="button" className="qn-acc-danger" onClick={() => setOpen(true)}>
            {' '}
            Supprimer mon compte
          </button>
        </div>
      ) : (
        <form onSubmit={submit} className="qn-acc">
          <label>
            Tapez {username} pour confirmer
            <input value={typed} autoComplete="off" onChange={(e) => setTyped(e.target.value)} />
          </label>
          <PasswordInput label="Mot de passe" value={password} onChange={setPassword} autoComplete="current-password" />
          <div className="qn-acc-row">
            <button type="button" onClick={close}>
              Annuler
            </button>
            <button type="submit" className="qn-acc-danger" disabled={sending || !canDeleteAccount(typed, username, password)}>
              {sending ? 'Suppression...' : 'Supprimer définitivement'}
            </button>
          </div>
        </form>
      )}
    </section>
  );
}
