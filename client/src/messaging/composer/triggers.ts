export type TriggerKind = 'mention' | 'channel' | 'command' | 'emoji';

export interface Trigger {
  kind: TriggerKind;
  query: string;
  /** index of the "@", "#", "/" or ":" that starts the replaced span */
  start: number;
}

const MENTION = /@([A-Za-z0-9_]*)$/;
const CHANNEL = /#([A-Za-z0-9_-]*)$/;
const COMMAND = /^\/(\S*)$/;
const EMOJI = /:([a-z0-9_+]{2,})$/;

/** The open autocompletions, in the order the keyboard checks them: emoji, command, mention, channel. */
export function findTriggers(text: string, caret: number, withServer: boolean): Trigger[] {
  const before = text.slice(0, caret);
  const found: Trigger[] = [];
  const emoji = EMOJI.exec(before);
  if (emoji) found.push({ kind: 'emoji', query: emoji[1]!, start: emoji.index });
  const command = COMMAND.exec(text);
  if (command) found.push({ kind: 'command', query: command[1]!, start: 0 });
  const mention = MENTION.exec(before);
  if (mention) found.push({ kind: 'mention', query: mention[1]!, start: mention.index });
  else if (withServer) {
    const channel = CHANNEL.exec(before);
    if (channel) found.push({ kind: 'channel', query: channel[1]!, start: channel.index });
  }
  return found;
}

/** Replaces text[start, caret) with `insert`; the caret lands after it. */
export function replaceSpan(text: string, start: number, caret: number, insert: string): { text: string; caret: number } {
  return { text: text.slice(0, start) + insert + text.slice(caret), caret: start + insert.length };
}
