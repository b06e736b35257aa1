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

/** Ended once `ends_at` has passed. */
export const pollEnded = (poll: Pick<PollRec, 'ends_at'>, now = Date.now()) => poll.ends_at !== null && Date.parse(poll.ends_at) <= now;

/** A new open poll, one vote per user. */
export function addPollRec(
  state: { polls: Polls; ids: { next(): string } },
  input: { server_id: string; channel_id: string; creator_id: string; question: string; options: string[]; multiple_choice?: boolean },
): PollRec {
  const poll: PollRec = {
    id: state.ids.next(),
    server_id: input.server_id,
    channel_id: input.channel_id,
    creator_id: input.creator_id,
    question: input.question,
    multiple_choice: input.multiple_choice ?? false,
    ends_at: null,
    options: input.options.map((text) => ({ id: state.ids.next(), text, voters: new Set<string>() })),
  };
  state.polls.set(poll.id, poll);
  return poll;
}
