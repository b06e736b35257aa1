export interface BuiltinCommand {
  name: string;
  description: string;
  usage: string;
  /** the sent text for argument t; null when the command needs an argument and has none */
  text: (t: string) => string | null;
}

const needs = (make: (t: string) => string) => (t: string) => (t ? make(t) : null);

export const BUILTIN_COMMANDS: readonly BuiltinCommand[] = [
  { name: 'me', description: 'Envoie une action en italique', usage: '/me [texte]', text: needs((t) => `*${t}*`) },
  { name: 'shrug', description: 'Envoie ¯\\_(ツ)_/¯', usage: '/shrug', text: () => '¯\\_(ツ)_/¯' },
  { name: 'tableflip', description: 'Table flip !', usage: '/tableflip', text: () => '(╯°□°）╯︵ ┻━┻' },
  { name: 'unflip', description: 'Remet la table', usage: '/unflip', text: () => '┬─┬ ノ( ゜-゜ノ)' },
  { name: 'lenny', description: 'Visage Lenny', usage: '/lenny', text: () => '( ͡° ͜ʖ ͡°)' },
  {
    name: 'clap',
    description: 'Applaudissements 👏 entre les mots',
    usage: '/clap [texte]',
    text: needs((t) => `${t.split(' ').join(' 👏 ')} 👏`),
  },
  { name: 'spoiler', description: 'Cache le texte en spoiler', usage: '/spoiler [texte]', text: needs((t) => `||${t}||`) },
  { name: 'giphy', description: 'Cherche un GIF avec Giphy', usage: '/giphy [query]', text: () => '' },
];

/** Commands whose choice in the popup sends at once. */
export const INSTANT_COMMANDS = new Set(['shrug', 'tableflip', 'unflip', 'lenny']);

export interface ServerCommand {
  name: string;
  description: string;
  bot_name?: string | null;
}

export type CommandEntry = { kind: 'builtin'; command: BuiltinCommand } | { kind: 'server'; command: ServerCommand };

/** Built-ins first, then the server's, each whose name starts with the lower-cased rest. */
export function commandMatches(rest: string, serverCommands: readonly ServerCommand[], withGiphy: boolean): CommandEntry[] {
  const q = rest.toLowerCase();
  const builtins: CommandEntry[] = BUILTIN_COMMANDS.filter((c) => (withGiphy || c.name !== 'giphy') && c.name.startsWith(q)).map(
    (command) => ({ kind: 'builtin', command }),
  );
  const server: CommandEntry[] = serverCommands.filter((c) => c.name.toLowerCase().startsWith(q)).map((command) => ({ kind: 'server', command }));
  return [...builtins, ...server];
}

export type CommandOutcome = { kind: 'text'; text: string } | { kind: 'giphy'; query: string };

/**
 * A trimmed text that starts with a built-in accepting its argument; null for anything else
 * (server commands and built-ins lacking their argument go out unchanged).
 */
export function builtinOutcome(trimmed: string, withGiphy: boolean): CommandOutcome | null {
  if (!trimmed.startsWith('/')) return null;
  const match = /^\/(\S+)\s*([\s\S]*)$/.exec(trimmed);
  if (!match) return null;
  const name = match[1]!.toLowerCase();
  const arg = match[2]!;
  const command = BUILTIN_COMMANDS.find((c) => c.name === name);
  if (!command) return null;
  if (name === 'giphy') return withGiphy ? { kind: 'giphy', query: arg } : null;
  const text = command.text(arg);
  return text === null ? null : { kind: 'text', text };
}
