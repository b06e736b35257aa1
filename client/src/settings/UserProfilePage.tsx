import { useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import client from '../core/session/client';
import { useAuthStore } from '../core/session/authStore';
import { usePageTitle } from '../shared/usePageTitle';
import { MediaAvatar as Avatar } from '../core/session/MediaAvatar';
import { dialogKeys, type UserCard } from '../messaging';
import { discoveryCalls, discoveryKeys } from './discovery/discoveryApi';
import { foldedBio, longFrenchDate, presenceLabel } from './discovery/discoveryModel';
import { ServerInitial } from './discovery/parts';
import './discovery/discovery.css';
import { ServiceImage } from '../core/session/ServiceImage';

function Bio({ bio }: { bio: string }) {
  const [open, setOpen] = useState(false);
  const folded = foldedBio(bio);
  return (
    <>
      <p className="qn-prof-bio">{open ? bio : folded.text}</p>
      {folded.cut && (
        <button type="button" className="qn-prof-link" onClick={() => setOpen((v) => !v)}>
          {open ? 'Réduire' : 'Lire la suite'}
        </button>
      )}
    </>
  );
}

function MutualServers({ userId }: { userId: string }) {
  const { data, isLoading } = useQuery({ queryKey: discoveryKeys.mutual(userId), queryFn: () => discoveryCalls.mutual(userId) });
  return (
    <section className="qn-prof-section" aria-label="Serveurs en commun">
      <h2>Serveurs en commun</h2>
      {isLoading ? (
        <ul className="qn-disc-list" aria-busy="true">
          {[0, 1, 2].map((i) => (
            <li key={i} className="qn-disc-skeleton qn-disc-row" data-testid="skeleton" />
          ))}
        </ul>
      ) : !data?.length ? (
        <p className="qn-disc-empty">Aucun serveur en commun.</p>
      ) : (
        <ul className="qn-disc-list">
          {data.map((s) => (
            <li key={s.id} className="qn-disc-row">
              <ServerInitial name={s.name} icon={s.icon} size={32} />
              <span>{s.name}</span>
              {(s.member_role_names ?? []).slice(0, 3).map((r) => (
                <span key={r} className="qn-disc-badge">
                  {r}
                </span>
              ))}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

export default function UserProfilePage() {
  const { userId = '' } = useParams();
  const navigate = useNavigate();
  const meId = useAuthStore((s) => s.user?.id);
  const { data: user, isLoading, isError } = useQuery({
    queryKey: dialogKeys.user(userId),
    queryFn: async () => (await client.get<UserCard>(`/users/${encodeURIComponent(userId)}`)).data,
    staleTime: 60_000,
  });
  usePageTitle(user?.username ? `@${user.username}` : null);
  const [opening, setOpening] = useState(false);

  if (isLoading) return <section className="qn-disc qn-disc-skeleton" aria-busy="true" aria-label="Profil" />;
  if (isError || !user || !user.username) {
    return (
      <section className="qn-disc" aria-label="Profil">
        <p>Profil introuvable.</p>
        <button type="button" className="qn-disc-primary" onClick={() => navigate(-1)}>
          Retour
        </button>
      </section>
    );
  }
  const mine = meId !== undefined && (user.id ?? userId) === meId;
  const status = user.status ?? 'offline';
  const message = async () => {
    setOpening(true);
    try {
      // Asked here rather than through the conversations feature: sharing its module would split it out of the
      // lazy chunks into the first load.
      const { data } = await client.post<{ dm_id: unknown }>(`/dms/${encodeURIComponent(userId)}`);
      navigate(`/dms/${String(data.dm_id)}`);
    } catch {
      toast.error("Impossible d'ouvrir la conversation");
    } finally {
      setOpening(false);
    }
  };
  const since = longFrenchDate(user.created_at);
  return (
    <section className="qn-disc" aria-label={`Profil de ${user.username}`}>
      <button type="button" className="qn-disc-back" onClick={() => navigate(-1)}>
        Retour
      </button>
      <div className="qn-prof-banner">{user.banner && <ServiceImage src={user.banner} alt="" />}</div>
      <div className="qn-prof-who">
        <Avatar name={user.username} src={user.avatar} size={80} />
        <span className={`qn-status-dot qn-status-${status}`} role="img" aria-label={presenceLabel(status)} title={presenceLabel(status)} />
      </div>
      <h1 className="qn-prof-name">
        {user.username}
        {user.discriminator && <span>#{user.discriminator}</span>}
      </h1>
      {user.custom_status && <p className="qn-prof-custom">{user.custom_status}</p>}
      {user.activity_type && (
        <p className="qn-prof-activity">
          {`${user.activity_type} ${user.activity_name ?? ''}`.trim()}
          {user.activity_detail ? ` — ${user.activity_detail}` : ''}
        </p>
      )}
      {!mine && (
        <button type="button" className="qn-disc-primary" disabled={opening} onClick={() => void message()}>
          Message
        </button>
      )}
      {user.bio && (
        <section className="qn-prof-section">
          <h2>À propos</h2>
          <Bio bio={user.bio} />
        </section>
      )}
      {since && (
        <section className="qn-prof-section">
          <h2>Membre depuis</h2>
          <p>{since}</p>
        </section>
      )}
      {!mine && <MutualServers userId={userId} />}
    </section>
  );
}
