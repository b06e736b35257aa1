import { useRef } from 'react';
import { useNavigate } from 'react-router';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { format } from 'date-fns';
import { fr } from 'date-fns/locale/fr';
import { errorText } from '../../core/session/client';
import { useNarrowWindow } from '../../shared/useNarrowWindow';
import { useDismiss } from '../../shared/useDismiss';
import { dialogKeys } from '../queryKeys';
import { dialogCalls } from './dialogApi';
import { LOADING_GRADIENT, STATUS_LABEL, activityOf, nameGradient, placeProfile } from './profileModel';
import './dialogs.css';
import { conversationCalls } from '../../conversations';
import { ServiceImage } from '../../core/session/ServiceImage';

interface Props {
  userId: string;
  x: number;
  y: number;
  onClose: () => void;
}

export function ProfilePopover({ userId, x, y, onClose }: Props) {
  const narrow = useNarrowWindow();
  const navigate = useNavigate();
  const qc = useQueryClient();
  const ref = useRef<HTMLDivElement>(null);
  const user = useQuery({ queryKey: dialogKeys.user(userId), queryFn: () => dialogCalls.user(userId), staleTime: 60_000 }).data;
  const relationship = useQuery({ queryKey: dialogKeys.profile(userId), queryFn: () => dialogCalls.profile(userId), staleTime: 30_000 }).data
    ?.relationship;

  useDismiss(ref, onClose);

  const name = user?.username ?? '';
  const status = user?.status ?? 'offline';
  const gradient = { background: user ? nameGradient(name) : LOADING_GRADIENT };
  const since = user?.created_at && Number.isFinite(Date.parse(user.created_at)) ? format(new Date(user.created_at), 'MMM yyyy', { locale: fr }) : null;

  const addFriend = () =>
    dialogCalls.addFriend(userId).then(
      () => {
        toast.success('Demande envoyée !');
        void qc.invalidateQueries({ queryKey: dialogKeys.profile(userId) });
      },
      (err: unknown) => toast.error(errorText(err, 'Erreur')),
    );
  const sendMessage = () =>
    conversationCalls.openDm(userId).then(
      (dm) => {
        onClose();
        navigate(`/dms/${dm}`);
      },
      () => toast.error("Impossible d'ouvrir la conversation"),
    );

  const pos = placeProfile(x, y, window.innerWidth, window.innerHeight);
  const body = (
    <div
      ref={ref}
      className={narrow ? 'qn-profile qn-profile-sheet' : 'qn-profile'}
      role="dialog"
      aria-label={name ? `Profil de ${name}` : 'Profil'}
      style={narrow ? undefined : { left: pos.left, top: pos.top }}
    >
      <div className="qn-profile-banner" style={gradient}>
        {user?.banner && <ServiceImage src={user.banner} alt="" />}
      </div>
      <div className="qn-profile-avatar">
        {user?.avatar ? <ServiceImage src={user.avatar} alt="" /> : <span>{name.charAt(0).toUpperCase()}</span>}
        <span className={`qn-status-dot qn-status-${status}`} role="img" aria-label={STATUS_LABEL[status] ?? 'Hors ligne'} />
      </div>
      <div className="qn-profile-body">
        <div className="qn-profile-name">
          <strong>{name}</strong>
          {user?.discriminator && <span>#{user.discriminator}</span>}
        </div>
        <div>{STATUS_LABEL[status] ?? 'Hors ligne'}</div>
        {user?.custom_status && <div className="qn-profile-custom">{user.custom_status}</div>}
        {user?.activity_type && (
          <div className="qn-profile-activity">
            <span aria-hidden="true">{activityOf(user.activity_type)[0]}</span> {activityOf(user.activity_type)[1]} {user.activity_name ?? ''}
            {user.activity_detail && <div>{user.activity_detail}</div>}
          </div>
        )}
        {user?.bio && (
          <>
            <div className="qn-popover-title">À propos</div>
            <p className="qn-profile-bio">{user.bio}</p>
          </>
        )}
        {since && <div className="qn-profile-since">Membre depuis {since}</div>}
        <div className="qn-profile-actions">
          <button type="button" onClick={sendMessage}>
            Envoyer un message
          </button>
          {relationship === 'none' && (
            <button type="button" onClick={addFriend}>
              Ajouter en ami
            </button>
          )}
          {relationship === 'friend' && <span className="qn-profile-inert">Déjà amis</span>}
          {relationship === 'pending_sent' && <span className="qn-profile-inert">Demande envoyée</span>}
          <button
            type="button"
            onClick={() => {
              onClose();
              navigate(`/users/${userId}`);
            }}
          >
            Voir le profil
          </button>
        </div>
      </div>
    </div>
  );
  return narrow ? <div className="qn-profile-backdrop">{body}</div> : body;
}
