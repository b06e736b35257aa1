export interface PollOption {
  id: string;
  text: string;
  votes: number;
  voted: boolean;
}

export interface Poll {
  question: string;
  total_votes: number;
  ends_at: string | null;
  creator_id: string;
  options: PollOption[];
}

export const pollEnded = (p: Pick<Poll, 'ends_at'>, now = Date.now()) => !!p.ends_at && Date.parse(p.ends_at) < now;
export const hasVoted = (p: Pick<Poll, 'options'>) => p.options.some((o) => o.voted);
/** One vote per user, even on a multiple-choice poll. */
export const mayVote = (p: Poll, now = Date.now()) => !hasVoted(p) && !pollEnded(p, now);
export const mayClose = (p: Poll, meId: string, now = Date.now()) => p.creator_id === meId && !pollEnded(p, now);

export const share = (votes: number, total: number) => (total > 0 ? Math.round((votes / total) * 100) : 0);
/** Bar width in percent: a sliver for any share above 0, nothing at 0. */
export const barWidth = (p: number) => (p > 0 ? Math.max(p, 2) : 0);
export const votesText = (n: number) => `${n} ${n === 1 ? 'vote' : 'votes'}`;
export const optionLabel = (text: string, p: number, votes: number) => `${text} : ${p}% (${votesText(votes)})`;
