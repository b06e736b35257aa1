export interface PollRec {
  id: string;
  server_id: string;
  channel_id: string;
  creator_id: string;
  question: string;
  multiple_choice: boolean;
  ends_at: string | null;
  options: { id: string; text: string; voters: Set<string> }[];
}

export type Polls = Map<string, PollRec>;

export const createPolls = (): Polls => new Map();

export function pollView(poll: PollRec, viewerId: string) {
  return {
    id: poll.id,
    question: poll.question,
    multiple_choice: poll.multiple_choice,
    ends_at: poll.ends_at,
    creator_id: poll.creator_id,
    total_votes: poll.options.reduce((n, o) => n + o.voters.size, 0),
    options: poll.options.map((o) => ({ id: o.id, text: o.text, votes: o.voters.size, voted: o.voters.has(viewerId) })),
  };
}
