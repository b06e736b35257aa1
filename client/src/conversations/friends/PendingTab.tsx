import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { AddFriendBlock } from './AddFriendBlock';
import { InviteLinkBlock } from './InviteLinkBlock';
import { FriendAvatar } from './FriendAvatar';
import { mutualText, tagOf } from './friendModel';
import { fetchSuggestions, type FriendEntry } from './friendsApi';
import { friendKeys } from './friendKeys';
import type { useFriendActions } from './useFriendActions';

type Actions = ReturnType<typeof useFriendActions>;

function Suggestions({ actions }: { actions: Actions }) {
  const { data = [] } = useQuery({ queryKey: friendKeys.suggestions(), queryFn: fetchSuggestions, staleTime: 60_000 });
  if (data.length === 0) return null;
  return (
    <section className="qn-friends-block">
      <h3>Suggestions — des personnes que tu connais peut-être</h3>
      <ul className="qn-friend-list">
        {data.slice(0, 6).map((s) => (
          <li key={s.id} className="qn-friend-row">
            <FriendAvatar name={s.username} avatar={s.avatar} />
            <span className="qn-friend-names">
              <span className="qn-friend-name">
                {s.username}
                <span className="qn-friend-disc">#{s.discriminator}</span>
              </span>
              <small>{mutualText(s)}</small>
            </span>
            <button type="button" aria-label={`Ajouter ${tagOf(s)}`} disabled={actions.requestByTag.isPending} onClick={() => actions.requestByTag.mutate(tagOf(s))}>
              Ajouter
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}

function RequestGroup({ title, rows, empty, render }: { title: string; rows: FriendEntry[]; empty: string; render: (e: FriendEntry) => React.ReactNode }) {
  const [open, setOpen] = useState(true);
  return (
    <section className="qn-friends-block">
      <button type="button" className="qn-friends-toggle" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        {rows.length > 0 ? `${title} (${rows.length})` : title}
      </button>
      {open &&
        (rows.length === 0 ? (
          <p className="qn-friends-empty">{empty}</p>
        ) : (
          <ul className="qn-friend-list" aria-label={title}>
            {rows.map((e) => (
              <li key={e.id} className="qn-friend-row">
                <FriendAvatar name={e.username} avatar={e.avatar} />
                {render(e)}
              </li>
            ))}
          </ul>
        ))}
    </section>
  );
}

const names = (e: FriendEntry, line: string) => (
  <span className="qn-friend-names">
    <span className="qn-friend-name">
      {e.username}
      <span className="qn-friend-disc">#{e.discriminator}</span>
    </span>
    <small>{line}</small>
  </span>
);

/** "En attente": add by tag, invitation link, suggestions, then requests both ways. */
export function PendingTab({ received, sent, actions }: { received: FriendEntry[]; sent: FriendEntry[]; actions: Actions }) {
  return (
    <section className="qn-friends-section">
      <AddFriendBlock actions={actions} />
      <InviteLinkBlock />
      <Suggestions actions={actions} />
      <RequestGroup
        title="Reçues"
        rows={received}
        empty="Aucune demande reçue"
        render={(e) => (
          <>
            {names(e, 'Demande reçue')}
            <span className="qn-friend-actions">
              <button type="button" aria-label={`Accepter ${tagOf(e)}`} onClick={() => actions.accept.mutate(e.id)}>
                Accepter
              </button>
              <button type="button" aria-label={`Refuser ${tagOf(e)}`} onClick={() => actions.decline.mutate(e.id)}>
                Refuser
              </button>
            </span>
          </>
        )}
      />
      <RequestGroup
        title="Envoyées"
        rows={sent}
        empty="Aucune demande envoyée"
        render={(e) => (
          <>
            {names(e, "En attente d'acceptation")}
            <span className="qn-friend-actions">
              <button type="button" aria-label={`Annuler ${tagOf(e)}`} onClick={() => actions.cancel.mutate(e.id)}>
                Annuler
              </button>
            </span>
          </>
        )}
      />
    </section>
  );
}
