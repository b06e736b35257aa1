import { nextId, type State } from './state.js';

export interface ServerCommandRec {
  name: string;
  description: string;
  bot_name: string | null;
}

export interface CustomEmojiRec {
  id: string;
  name: string;
  url: string;
}

export interface ScheduledRec {
  id: string;
  server_id: string;
  channel_id: string;
  author_id: string;
  content: string;
  send_at: string;
  cancel: () => void;
}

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

export interface UploadRec {
  id: string;
  data: Buffer;
  content_type: string;
  expires_at: string | null;
}

export interface ComposerData {
  commands: Map<string, ServerCommandRec[]>;
  emojis: Map<string, CustomEmojiRec[]>;
  scheduled: Map<string, ScheduledRec>;
  polls: Map<string, PollRec>;
  uploads: Map<string, UploadRec>;
}

// Kept beside the state rather than in it: a reset swaps the state and with it all of this.
const byState = new WeakMap<State, ComposerData>();

export function composerOf(state: State): ComposerData {
  let data = byState.get(state);
  if (!data) {
    data = { commands: new Map(), emojis: new Map(), scheduled: new Map(), polls: new Map(), uploads: new Map() };
    byState.set(state, data);
  }
  return data;
}

/** Longest delay a Node timer takes; a later time is reached through several. */
const MAX_TIMER_MS = 2_147_483_647;

/** Runs `fn` at `at` (epoch ms), even weeks away; returns the cancel function. */
export function runAt(at: number, fn: () => void, now: () => number = Date.now): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const arm = () => {
    const wait = at - now();
    if (wait <= 0) {
      timer = undefined;
      fn();
      return;
    }
    timer = setTimeout(arm, Math.min(wait, MAX_TIMER_MS));
    timer.unref?.();
  };
  arm();
  return () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };
}

export function storeUpload(state: State, data: Buffer, contentType: string, expiresAt: string | null, id = nextId(state)): UploadRec {
  const rec: UploadRec = { id, data, content_type: contentType, expires_at: expiresAt };
  composerOf(state).uploads.set(rec.id, rec);
  return rec;
}

const EMOJI_SVG = (fill: string, glyph: string) =>
  `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><circle cx="16" cy="16" r="15" fill="${fill}"/><text x="16" y="22" font-size="16" text-anchor="middle" fill="#fff" font-family="sans-serif">${glyph}</text></svg>`;

/** A bot command and two server emojis for the demo server. */
export function seedComposerDemo(state: State, serverId: string): void {
  const data = composerOf(state);
  data.commands.set(serverId, [
    { name: 'meteo', description: 'Donne la météo du jour', bot_name: 'Météo' },
    { name: 'roll', description: 'Lance un dé à six faces', bot_name: null },
  ]);
  data.emojis.set(
    serverId,
    [
      ['quillnest', '#5865f2', 'Q'],
      ['cafe', '#8b5a2b', 'C'],
    ].map(([name, fill, glyph]) => {
      const up = storeUpload(state, Buffer.from(EMOJI_SVG(fill!, glyph!)), 'image/svg+xml', null, `emoji-${name}`);
      return { id: up.id, name: name!, url: `/uploads/${up.id}/${name}.svg` };
    }),
  );
}
