import { useQuery } from '@tanstack/react-query';
import { FriendAvatar } from './FriendAvatar';
import { tagOf } from './friendModel';
import { fetchBlocked } from './friendsApi';
import { friendKeys } from './friendKeys';
import type { useFriendActions } from './useFriendActions';

export function BlockedTab({ actions }: { actions: ReturnType<typeof useFriendActions> }) {
  const { data = [], isPending } = useQuery({ queryKey: friendKeys.blocked(), queryFn: fetchBlocked });
  return (
    <section className="qn-friends-section">
      <h2>{`Bloqués — ${data.length}`}</h2>
      {!isPending && data.length === 0 && <p className="qn-friends-empty">Aucun utilisateur bloqué</p>}
      <ul className="qn-friend-list">
        {data.map((b) => (
          <li key={b.id} className="qn-friend-row">
            <FriendAvatar name={b.username} avatar={b.avatar} />
            <span className="qn-friend-names">
              <span className="qn-friend-name">
                {b.username}
                <span className="qn-friend-disc">#{b.discriminator}</span>
              </span>
            </span>
            <button type="button" aria-label={`Débloquer ${tagOf(b)}`} onClick={() => actions.unblock.mutate(b.id)}>
              Débloquer
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
