import { useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { Camera, X } from 'lucide-react';
import client, { errorText } from '../../core/session/client';
import { useAuthStore, type User } from '../../core/session/authStore';
import { mediaBackground, useMediaSrc } from '../../core/session/media';
import { MediaAvatar as Avatar } from '../../core/session/MediaAvatar';
import { todayIso } from './accountFormat';
import { codePoints, cutCodePoints } from './accountModel';
import './account.css';

/** No SVG: it can carry script. */
const IMAGE_TYPES = 'image/png,image/jpeg,image/gif,image/webp';
const str = (v: unknown) => (typeof v === 'string' ? v : '');

async function upload(kind: 'avatar' | 'banner', file: File) {
  const body = new FormData();
  body.append(kind, file);
  const { data } = await client.post<Record<string, unknown>>(`/users/me/${kind}`, body);
  return data;
}

function Pictures({ user }: { user: User }) {
  const bannerInput = useRef<HTMLInputElement>(null);
  const avatarInput = useRef<HTMLInputElement>(null);
  const banner = useMediaSrc(str(user.banner) || null);
  const updateMe = useAuthStore((s) => s.updateMe);

  const chosen = async (kind: 'avatar' | 'banner', input: HTMLInputElement) => {
    const file = input.files?.[0];
    input.value = '';
    if (!file) return;
    try {
      const data = await upload(kind, file);
      if (kind === 'avatar') {
        updateMe(data as Partial<User>);
        toast.success('Avatar mis à jour');
      } else {
        updateMe({ banner: data.banner });
        toast.success('Bannière mise à jour');
      }
    } catch {
      toast.error(kind === 'avatar' ? 'Erreur upload avatar' : 'Erreur upload bannière');
    }
  };
  const removeBanner = () => {
    updateMe({ banner: null });
    client.patch('/users/me', { banner: null }).catch(() => {});
  };

  return (
    <section className="qn-acc-card" aria-label="Images du profil">
      <h3>Bannière de profil</h3>
      <div className="qn-acc-banner" style={mediaBackground(banner)}>
        <button type="button" className="qn-acc-banner-pick" aria-label={user.banner ? 'Changer la bannière' : undefined} onClick={() => bannerInput.current?.click()}>
          {!user.banner && 'Cliquer pour ajouter une bannière'}
        </button>
        {!!user.banner && (
          <button type="button" className="qn-acc-banner-remove" aria-label="Retirer la bannière" onClick={removeBanner}>
            <X size={14} aria-hidden="true" />
          </button>
        )}
      </div>
      <p className="qn-acc-muted">PNG, JPG, GIF ou WEBP · max 10 MB</p>
      <input ref={bannerInput} type="file" accept={IMAGE_TYPES} hidden data-testid="banner-file" onChange={(e) => void chosen('banner', e.currentTarget)} />
      <div className="qn-acc-row">
        <Avatar name={user.username} src={user.avatar} size={72} />
        <button type="button" aria-label="Changer l'avatar" onClick={() => avatarInput.current?.click()}>
          <Camera size={16} aria-hidden="true" />
        </button>
        <p className="qn-acc-muted">Cliquez sur l&apos;avatar pour le changer</p>
      </div>
      <input ref={avatarInput} type="file" accept={IMAGE_TYPES} hidden data-testid="avatar-file" onChange={(e) => void chosen('avatar', e.currentTarget)} />
    </section>
  );
}

function AboutForm({ user }: { user: User }) {
  const [bio, setBio] = useState(str(user.bio));
  const [pronouns, setPronouns] = useState(str(user.pronouns));
  const [birthday, setBirthday] = useState(str(user.birthday));
  const [sending, setSending] = useState(false);
  const today = todayIso();
  const future = !!birthday && birthday > today;

  const submit = async (e: React.FormEvent) => {
    e.preventDefault();
    if (future) return;
    setSending(true);
    try {
      const { data } = await client.patch<User>('/users/me', { bio, pronouns, birthday: birthday || null });
      useAuthStore.getState().updateMe(data);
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
        Bio
        <textarea value={bio} rows={3} placeholder="Décrivez-vous en quelques mots..." onChange={(e) => setBio(cutCodePoints(e.target.value, 190))} />
      </label>
      <p className="qn-acc-muted" aria-live="polite">
        {codePoints(bio)}/190 caractères
      </p>
      <label>
        Pronoms
        <input value={pronouns} placeholder="il/lui" onChange={(e) => setPronouns(cutCodePoints(e.target.value, 30))} />
      </label>
      <p className="qn-acc-muted">Ex : il/lui, elle/elle, iel/iel</p>
      <label>
        Date de naissance (optionnel)
        <input type="date" value={birthday} max={today} onChange={(e) => setBirthday(e.target.value)} />
      </label>
      {future && <p className="qn-acc-error">La date de naissance ne peut pas être dans le futur</p>}
      <div>
        <button type="submit" className="qn-acc-primary" disabled={sending || future}>
          {sending ? 'Sauvegarde...' : 'Sauvegarder le profil'}
        </button>
      </div>
    </form>
  );
}

export default function ProfileSection() {
  const user = useAuthStore((s) => s.user);
  if (!user) return null;
  return (
    <div className="qn-acc">
      <h2>Profil utilisateur</h2>
      <Pictures user={user} />
      <AboutForm user={user} />
    </div>
  );
}
