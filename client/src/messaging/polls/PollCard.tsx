import { useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { Check, Loader2 } from 'lucide-react';
import { errorText } from '../../core/session/client';
import { useAuthStore } from '../../core/session/authStore';
import { relativeFr } from '../markdown';
import { sideCalls } from '../sideApi';
import { sideKeys } from '../sideKeys';
import { barWidth, hasVoted, mayClose, mayVote, optionLabel, pollEnded, share, votesText } from './pollModel';
import './polls.css';

interface Props {
  serverId: string;
  channelId: string;
  pollId: string;
}

/** Holds about a two-option poll's height while the poll loads, so the rows below move less once it arrives. */
function PollPlaceholder() {
  return <div className="qn-pollcard qn-pollcard-loading">Chargement du sondage...</div>;
}

/** A poll inside its message row; refetched after a vote, a close or a live event, never changed locally. */
export default function PollCard({ serverId, channelId, pollId }: Props) {
  const meId = useAuthStore((s) => s.user?.id ?? '');
  const qc = useQueryClient();
  const [voting, setVoting] = useState<string | null>(null);
  const { data: poll, isLoading, isError } = useQuery({
    queryKey: sideKeys.poll(pollId),
    queryFn: () => sideCalls.poll(serverId, channelId, pollId),
    staleTime: 30_000,
    retry: false,
  });
  if (isLoading) return <PollPlaceholder />;
  if (isError || !poll) return null;
  const now = Date.now();
  const ended = pollEnded(poll, now);
  const voted = hasVoted(poll);
  const results = voted || ended;
  const refetch = () => qc.invalidateQueries({ queryKey: sideKeys.poll(pollId) });
  const vote = (optionId: string) => {
    setVoting(optionId);
    sideCalls
      .vote(serverId, channelId, pollId, optionId)
      .catch((e) => toast.error(errorText(e, 'Erreur lors du vote')))
      .finally(() => {
        setVoting(null);
        void refetch();
      });
  };
  const close = () =>
    sideCalls.closePoll(serverId, channelId, pollId).then(
      () => {
        toast.success('Sondage terminé');
        void refetch();
      },
      (e) => toast.error(errorText(e, 'Erreur lors de la fermeture')),
    );

  return (
    <div className="qn-pollcard" role="group" aria-label={`Sondage : ${poll.question}`}>
      <div className="qn-pollcard-head">
        <strong className="qn-pollcard-question">{poll.question}</strong>
        <span className="qn-pollcard-total" aria-live="polite">
          {votesText(poll.total_votes)}
        </span>
        {poll.ends_at &&
          (ended ? <span className="qn-pollcard-ended">Terminé</span> : <span className="qn-pollcard-ends">Se termine {relativeFr(Date.parse(poll.ends_at), now)}</span>)}
        {mayClose(poll, meId, now) && (
          <button type="button" className="qn-pollcard-close" onClick={() => void close()}>
            Terminer le sondage
          </button>
        )}
      </div>
      <ul className="qn-pollcard-options">
        {poll.options.map((o) => {
          const p = share(o.votes, poll.total_votes);
          return (
            <li key={o.id} className={o.voted ? 'qn-pollcard-option qn-pollcard-mine' : 'qn-pollcard-option'}>
              {mayVote(poll, now) ? (
                <button type="button" aria-label={`Voter pour : ${o.text}`} disabled={voting !== null} onClick={() => vote(o.id)}>
                  {voting === o.id && <Loader2 size={14} className="qn-spin" aria-hidden="true" />}
                  {o.text}
                </button>
              ) : (
                <span className="qn-pollcard-text">
                  {o.voted && (
                    <>
                      <Check size={14} aria-hidden="true" />
                      <span className="qn-sr-only">Votre vote : </span>
                    </>
                  )}
                  {o.text}
                </span>
              )}
              {results && (
                <>
                  <span className="qn-pollcard-share">{p}%</span> <span className="qn-pollcard-votes">({o.votes})</span>
                  <div className="qn-pollcard-bar" role="img" aria-label={optionLabel(o.text, p, o.votes)}>
                    <div style={{ width: `${barWidth(p)}%` }} />
                  </div>
                </>
              )}
            </li>
          );
        })}
      </ul>
      {ended ? <p className="qn-pollcard-foot">Ce sondage est terminé.</p> : voted && <p className="qn-pollcard-foot">Vous avez déjà voté.</p>}
    </div>
  );
}
