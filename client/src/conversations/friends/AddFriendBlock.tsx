import { useState } from 'react';
import type { useFriendActions } from './useFriendActions';

/** Sends a request by full tag; acts only once the text holds "#". */
export function AddFriendBlock({ actions }: { actions: ReturnType<typeof useFriendActions> }) {
  const [tag, setTag] = useState('');
  const { requestByTag } = actions;
  const ready = tag.includes('#') && !requestByTag.isPending;
  const send = () => {
    if (!ready) return;
    requestByTag.mutate(tag.trim(), { onSuccess: () => setTag('') });
  };
  return (
    <section className="qn-friends-block" aria-labelledby="qn-add-friend">
      <h3 id="qn-add-friend">Ajouter un ami</h3>
      <p>
        Entre le tag complet : <code>username#0000</code>
      </p>
      <div className="qn-friends-inline">
        <input
          placeholder="username#0000"
          aria-label="Tag de l'ami"
          value={tag}
          onChange={(e) => setTag(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              send();
            }
          }}
        />
        <button type="button" disabled={!ready} onClick={send}>
          {requestByTag.isPending ? '…' : 'Envoyer'}
        </button>
      </div>
    </section>
  );
}
