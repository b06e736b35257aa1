import { useState } from 'react';
import toast from 'react-hot-toast';
import client, { errorText } from '../../core/session/client';
import { useAuthStore, type User } from '../../core/session/authStore';
import { MediaAvatar as Avatar } from '../../core/session/MediaAvatar';
import { PasswordInput } from './PasswordInput';
import './account.css';

function PasswordCard() {
  const [open, setOpen] = useState(false);
  const [oldPassword, setOldPassword] = useState('');
  const [newPassword, setNewPassword] = useState('');
  const [sending, setSending] = useState(false);
  const close = () => {
    setOpen(false);
    setOldPassword('');
    setNewPassword('');
  };
  const submit = async (e: React.FormEvent) => {
    e.preventDefault();
    setSending(true);
    try {
      await client.post('/auth/change-password', { old_password: oldPassword, new_password: newPassword });
      toast.success('Mot de passe modifié');
      close();
    } catch (err) {
      toast.error(errorText(err, 'Mot de passe incorrect'));
    } finally {
      setSending(false);
    }
  };
  return (
    <section className="qn-acc-card" aria-labelledby="qn-acc-password">
      <div className="qn-acc-row">
        <div className="qn-acc-grow">
          <h3 id="qn-acc-password">Mot de passe</h3>
          <p className="qn-acc-muted">Modifier votre mot de passe de connexion</p>
        </div>
        <button type="button" onClick={() => (open ? close() : setOpen(true))}>
          {open ? 'Annuler' : 'Modifier'}
        </button>
      </div>
      {open && (
        <form onSubmit={submit} className="qn-acc-card">
          <PasswordInput label="Mot de passe actuel" value={oldPassword} onChange={setOldPassword} autoComplete="current-password" />
          <PasswordInput label="Nouveau mot de passe" value={newPassword} onChange={setNewPassword} autoComplete="new-password" />
          <div>
            <button type="submit" className="qn-acc-primary" disabled={sending || !oldPassword || !newPassword}>
              {sending ? 'Modification...' : 'Changer le mot de passe'}
            </button>
          </div>
        </form>
      )}
    </section>
  );
}

function UsernameCard({ user }: { user: User }) {
  const [name, setName] = useState(user.username);
  const [sending, setSending] = useState(false);
  const submit = async (e: React.FormEvent) => {
    e.preventDefault();
    setSending(true);
    try {
      const { data } = await client.patch<User>('/users/me', { username: name });
      useAuthStore.getState().updateMe(data);
      setName(data.username ?? name);
      toast.success('Profil mis à jour');
    } catch (err) {
      toast.error(errorText(err, 'Erreur'));
    } finally {
      setSending(false);
    }
  };
  return (
    <form className="qn-acc-card" onSubmit={submit}>
      <label>
        Nom d&apos;utilisateur
        <input value={name} maxLength={32} autoComplete="username" onChange={(e) => setName(e.target.value)} />
      </label>
      <div>
        <button type="submit" className="qn-acc-primary" disabled={sending || name === user.username}>
          {sending ? 'Sauvegarde...' : 'Sauvegarder'}
        </button>
      </div>
    </form>
  );
}

export default function AccountSection() {
  const user = useAuthStore((s) => s.user);
  if (!user) return null;
  return (
    <div className="qn-acc">
      <h2>Mon compte</h2>
      <div className="qn-acc-card qn-acc-header">
        <Avatar name={user.username} src={user.avatar} size={64} />
        <div>
          <strong>{user.username}</strong> <span className="qn-acc-tag" data-sensitive="blur">#{user.discriminator || '0000'}</span>
          <p className="qn-acc-muted" data-sensitive="blur">{user.email}</p>
        </div>
      </div>
      <UsernameCard key={user.username} user={user} />
      <PasswordCard />
    </div>
  );
}
