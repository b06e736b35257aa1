import { useNavigate } from 'react-router';
import { iconOf } from './channelTypes';
import type { ChannelType, ServerDetail } from './types';
import { initials } from './channelGroups';
import { mediaBackground, useMediaSrc } from '../core/session/media';
import { ServiceImage } from '../core/session/ServiceImage';

export function ServerWelcome({ detail }: { detail: ServerDetail }) {
  const navigate = useNavigate();
  const s = detail.server as ServerDetail['server'] & { welcome_message?: string | null; description?: string | null };
  const name = s.name;
  const banner = useMediaSrc(s.banner);
  const count = detail.member_count ?? 0;
  const channels = (detail.channels ?? []).filter((c) => !['voice', 'video', 'stage'].includes(c.type ?? 'text')).slice(0, 8);
  return (
    <section className="qn-welcome" aria-label={`Bienvenue sur ${name}`}>
      <div className="qn-welcome-banner" style={mediaBackground(banner)} />
      <div className="qn-welcome-icon">{s.icon ? <ServiceImage src={s.icon} alt="" /> : initials(name)}</div>
      <h1>Bienvenue sur {name} !</h1>
      <p>{s.welcome_message || s.description || `Voici le serveur ${name}. Commence par choisir un canal et rejoindre la conversation !`}</p>
      <p>
        {count} {count > 1 ? 'membres' : 'membre'}
      </p>
      {channels.length > 0 && (
        <>
          <h2>Canaux disponibles</h2>
          <ul>
            {channels.map((c) => {
              const Icon = iconOf((c.type ?? 'text') as ChannelType);
              return (
                <li key={c.id}>
                  <button type="button" aria-label={`Rejoindre #${c.name}`} onClick={() => navigate(`/servers/${detail.server.id}/channels/${c.id}`)}>
                    <Icon size={16} aria-hidden="true" /> {c.name}
                  </button>
                </li>
              );
            })}
          </ul>
        </>
      )}
    </section>
  );
}
