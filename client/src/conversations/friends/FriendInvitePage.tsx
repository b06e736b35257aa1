import { useEffect } from 'react';
import { useNavigate, useParams } from 'react-router';
import { useMutation, useQuery } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { useAuthStore } from '../../core/session/authStore';
import { errorText } from '../../core/session/client';
import { usePageTitle } from '../../shared/usePageTitle';
import { FriendAvatar } from './FriendAvatar';
import { fetchFriendInvite, friendCalls } from './friendsApi';
import { friendKeys } from './friendKeys';
import '../../shared/Spinner.css';
import './FriendsPage.css';

export default function FriendInvitePage() {
  const { code = '' } = useParams();
  const navigate = useNavigate();
  const me = useAuthStore((s) => s.user);
  const loadingMe = useAuthStore((s) => s.loading);
  usePageTitle("Invitation d'ami");
  const invite = useQuery({ queryKey: friendKeys.invite(code), queryFn: () => fetchFriendInvite(code), retry: false });
  useEffect(() => {
    if (invite.isError) toast.error('Invitation invalide ou expirée', { id: 'friend-invite' });
  }, [invite.isError]);
  const accept = useMutation({
    mutationFn: () => friendCalls.acceptInvite(code),
    onSuccess: () => {
      toast.success(`Tu es maintenant ami(e) avec ${invite.data?.user.username ?? ''} !`);
      navigate('/');
    },
    onError: (err) => void toast.error(errorText(err, 'Erreur')),
  });
  const home = (
    <button type="button" onClick={() => navigate('/')}>
      Retour à l'accueil
    </button>
  );

  if (invite.isPending || loadingMe)
    return (
      <main className="qn-finvite">
        <div className="qn-spinner-wrap qn-spinner-full" role="status" aria-label="Chargement de l'invitation">
          <div className="qn-spinner" />
        </div>
      </main>
    );
  const inviter = invite.data?.user;
  if (!inviter)
    return (
      <main className="qn-finvite">
        <div className="qn-finvite-card">
          <p aria-hidden="true">😕</p>
          <h1>Invitation invalide</h1>
          <p>Ce lien est expiré ou n'existe pas.</p>
          {home}
        </div>
      </main>
    );
  const own = me !== null && String(me.id) === String(inviter.id);
  return (
    <main className="qn-finvite">
      <div className="qn-finvite-card">
        <FriendAvatar name={inviter.username} avatar={inviter.avatar} status={inviter.status ?? 'offline'} size={80} />
        <h1>
          {inviter.username}
          <span className="qn-friend-disc">#{inviter.discriminator}</span>
        </h1>
        <p>
          t'invite à rejoindre ses amis sur <strong>Quillnest</strong>
        </p>
        {own ? (
          <p>C'est ton propre lien d'invitation.</p>
        ) : me ? (
          <button type="button" disabled={accept.isPending} onClick={() => accept.mutate()}>
            {accept.isPending ? 'Ajout...' : "Accepter l'invitation"}
          </button>
        ) : (
          <button type="button" onClick={() => navigate(`/login?redirect=${encodeURIComponent(`/friend-invite/${code}`)}`)}>
            Se connecter pour accepter
          </button>
        )}
        {home}
      </div>
    </main>
  );
}
