import { useEffect } from 'react';
import { useNavigate, useParams } from 'react-router';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { useAuthStore } from '../core/session/authStore';
import { usePageTitle } from '../shared/usePageTitle';
import { Spinner } from '../shared/Spinner';
import { serverKeys } from './queryKeys';
import { errorText } from '../core/session/client';
import { fetchInvitePreview, joinByInvite } from './serverApi';
import './InvitePage.css';
import { ServiceImage } from '../core/session/ServiceImage';

export default function InvitePage() {
  const { code = '' } = useParams();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const user = useAuthStore((s) => s.user);
  const loadingUser = useAuthStore((s) => s.loading);
  usePageTitle('Invitation');
  const preview = useQuery({ queryKey: serverKeys.invitePreview(code), queryFn: () => fetchInvitePreview(code), retry: false });
  useEffect(() => {
    if (preview.isError) toast.error('Invitation invalide ou expirée', { id: 'invite-preview' });
  }, [preview.isError]);
  const join = useMutation({
    mutationFn: () => joinByInvite(code),
    onSuccess: async (server) => {
      // The rail lists the new server at once.
      await queryClient.invalidateQueries({ queryKey: serverKeys.servers() });
      toast.success(`Bienvenue sur ${server.name} !`);
      navigate(`/servers/${server.id}`);
    },
    onError: (err) => toast.error(errorText(err, 'Erreur')),
  });

  if (loadingUser || preview.isPending) return <Spinner fullScreen />;
  if (!preview.data)
    return (
      <main className="qn-invite">
        <div className="qn-invite-card">
          <h1>Invitation invalide</h1>
          <p>Ce lien a expiré ou n'existe pas.</p>
          <button type="button" onClick={() => navigate('/')}>
            Retour à l'accueil
          </button>
        </div>
      </main>
    );
  const { server } = preview.data;
  return (
    <main className="qn-invite">
      <div className="qn-invite-card">
        <div className="qn-invite-icon">{server.icon ? <ServiceImage src={server.icon} alt="" /> : ([...server.name][0] ?? '?').toUpperCase()}</div>
        <p>Tu as été invité(e) à rejoindre</p>
        <h1>{server.name}</h1>
        <p>{`${server.member_count} membre(s)`}</p>
        {user ? (
          <button type="button" disabled={join.isPending} onClick={() => join.mutate()}>
            {join.isPending ? 'Connexion...' : "Accepter l'invitation"}
          </button>
        ) : (
          <>
            <p>Connecte-toi pour rejoindre ce serveur.</p>
            <button type="button" onClick={() => navigate(`/login?redirect=${encodeURIComponent(`/invite/${code}`)}`)}>
              Se connecter
            </button>
          </>
        )}
      </div>
    </main>
  );
}
