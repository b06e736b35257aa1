import { useMemo, useState, type KeyboardEvent } from 'react';
import { useQuery } from '@tanstack/react-query';
import { composerKeys } from '../queryKeys';
import { customEmojisQuery } from '../queries';
import type { PopupItem } from './AutocompletePopup';
import { INSTANT_COMMANDS, commandMatches, type CommandEntry } from './commands';
import { fetchServerChannels, fetchServerCommands, searchUsers, type ChannelSummary, type MentionCandidate } from './composerApi';
import type { Edit } from './formatting';
import { emojiInsertion, emojiMatches, type EmojiEntry } from './shortcodes';
import { findTriggers, replaceSpan, type Trigger } from './triggers';
import { ServiceImage } from '../../core/session/ServiceImage';

type Active =
  | { kind: 'emoji'; trigger: Trigger; entries: EmojiEntry[] }
  | { kind: 'command'; trigger: Trigger; entries: CommandEntry[] }
  | { kind: 'mention'; trigger: Trigger; entries: MentionCandidate[] }
  | { kind: 'channel'; trigger: Trigger; entries: ChannelSummary[] };

/** What choosing an entry does: an edit of the text, or a built-in command sent at once. */
export type Completion = { kind: 'edit'; edit: Edit } | { kind: 'instant'; text: string };

interface Options {
  text: string;
  caret: number;
  /** empty in a direct conversation: no members, channels nor server commands then */
  serverId: string;
  /** whether /giphy and the picker commands are offered */
  withPickers: boolean;
}

function popupLabel(active: Active): string {
  const q = active.trigger.query;
  return { emoji: `Emoji — :${q}`, command: `Commandes — /${q}`, mention: `Membres — @${q}`, channel: `Canaux — #${q}` }[active.kind];
}

function popupItems(active: Active): PopupItem[] {
  switch (active.kind) {
    case 'emoji':
      return active.entries.map((en) => ({
        key: `${en.kind}-${en.name}`,
        content: (
          <>
            {en.kind === 'unicode' ? <span className="qn-popup-emoji">{en.emoji}</span> : <ServiceImage src={en.url} alt="" width={20} height={20} />}
            <span>:{en.name}:</span>
          </>
        ),
      }));
    case 'command':
      return active.entries.map((en) => ({
        key: `${en.kind}-${en.command.name}`,
        content: (
          <>
            <span className="qn-popup-name">/{en.command.name}</span>
            <span className="qn-popup-desc">{en.command.description}</span>
            {en.kind === 'builtin' ? (
              <span className="qn-popup-usage">{en.command.usage}</span>
            ) : (
              <>
                <span className="qn-popup-usage">/{en.command.name}</span>
                <span className="qn-popup-badge">{en.command.bot_name ? `BOT · ${en.command.bot_name}` : 'BOT'}</span>
              </>
            )}
          </>
        ),
      }));
    case 'mention':
      return active.entries.map((u) => ({
        key: u.id,
        content: (
          <>
            {u.avatar ? <ServiceImage className="qn-popup-avatar" src={u.avatar} alt="" /> : <span className="qn-popup-avatar">{u.username.charAt(0).toUpperCase()}</span>}
            <span className="qn-popup-name">{u.username}</span>
            <span className="qn-popup-desc">#{u.discriminator}</span>
          </>
        ),
      }));
    case 'channel':
      return active.entries.map((c) => ({ key: c.id, content: <span className="qn-popup-name">#{c.name}</span> }));
  }
}

/**
 * The four completions of the text before the caret (`:emoji`, `/command`, `@member`, `#channel`), the one shown,
 * its selected entry, and what choosing an entry does. Escape hides the popup until the text changes again.
 */
export function useAutocomplete({ text, caret, serverId, withPickers }: Options) {
  const [selected, setSelected] = useState(0);
  const [dismissed, setDismissed] = useState(false);

  const triggers = useMemo(() => (dismissed ? [] : findTriggers(text, caret, !!serverId)), [text, caret, serverId, dismissed]);
  const triggerOf = (kind: Trigger['kind']) => triggers.find((t) => t.kind === kind);
  const mentionTrigger = triggerOf('mention');
  const channelTrigger = triggerOf('channel');
  const commandTrigger = triggerOf('command');
  const emojiTrigger = triggerOf('emoji');

  const mentionQuery = mentionTrigger?.query ?? '';
  const mentions = useQuery({
    queryKey: composerKeys.mentionSearch(serverId, mentionQuery),
    queryFn: () => searchUsers(mentionQuery, serverId),
    enabled: mentionQuery.length >= 1,
    retry: false,
  });
  const channels = useQuery({
    queryKey: composerKeys.serverChannelsList(serverId),
    queryFn: () => fetchServerChannels(serverId),
    enabled: !!serverId && !!channelTrigger,
    staleTime: 30_000,
    retry: false,
  });
  const commands = useQuery({
    queryKey: composerKeys.serverCommands(serverId),
    queryFn: () => fetchServerCommands(serverId),
    enabled: !!serverId && !!commandTrigger,
    staleTime: 60_000,
    retry: false,
  });
  const emojis = useQuery({
    ...customEmojisQuery(serverId),
    enabled: !!serverId && !!emojiTrigger,
  });

  const active: Active | null = useMemo(() => {
    if (emojiTrigger) {
      const entries = emojiMatches(emojiTrigger.query, emojis.data ?? []);
      if (entries.length) return { kind: 'emoji', trigger: emojiTrigger, entries };
    }
    if (commandTrigger) {
      const entries = commandMatches(commandTrigger.query, serverId ? (commands.data ?? []) : [], withPickers);
      if (entries.length) return { kind: 'command', trigger: commandTrigger, entries };
    }
    if (mentionTrigger && mentionTrigger.query && !mentions.isError && mentions.data?.length) {
      return { kind: 'mention', trigger: mentionTrigger, entries: mentions.data };
    }
    if (channelTrigger) {
      const q = channelTrigger.query.toLowerCase();
      const entries = (channels.data ?? []).filter((c) => c.name.toLowerCase().includes(q)).slice(0, 5);
      if (entries.length) return { kind: 'channel', trigger: channelTrigger, entries };
    }
    return null;
  }, [emojiTrigger, commandTrigger, mentionTrigger, channelTrigger, emojis.data, commands.data, mentions.data, mentions.isError, channels.data, serverId, withPickers]);

  const count = active?.entries.length ?? 0;
  const sel = Math.min(selected, Math.max(0, count - 1));

  const completion = (index: number): Completion | null => {
    if (!active) return null;
    const { trigger } = active;
    const replace = (insert: string): Completion => {
      const r = replaceSpan(text, trigger.start, caret, insert);
      return { kind: 'edit', edit: { text: r.text, selStart: r.caret, selEnd: r.caret } };
    };
    switch (active.kind) {
      case 'emoji':
        return replace(`${emojiInsertion(active.entries[index]!)} `);
      case 'command': {
        const entry = active.entries[index]!;
        const name = entry.command.name;
        if (entry.kind === 'builtin' && INSTANT_COMMANDS.has(name)) return { kind: 'instant', text: entry.command.text('') ?? '' };
        const value = `/${name} `;
        return { kind: 'edit', edit: { text: value, selStart: value.length, selEnd: value.length } };
      }
      case 'mention':
        return replace(`@${active.entries[index]!.username} `);
      case 'channel':
        return replace(`#${active.entries[index]!.name} `);
    }
  };

  /** The popup's keys while it shows: arrows move, Tab or Enter choose, Escape hides. True when the key was used. */
  const popupKey = (e: KeyboardEvent, choose: (index: number) => void): boolean => {
    if (!active || count === 0) return false;
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      setSelected(Math.max(0, Math.min(count - 1, sel + (e.key === 'ArrowDown' ? 1 : -1))));
      return true;
    }
    if (e.key === 'Tab' || e.key === 'Enter') {
      e.preventDefault();
      choose(sel);
      return true;
    }
    if (e.key === 'Escape') {
      e.preventDefault();
      setDismissed(true);
      return true;
    }
    return false;
  };

  /** After the text changed: the popup may show again, from its first entry. */
  const reopen = () => {
    setSelected(0);
    setDismissed(false);
  };

  const popup = active ? { label: popupLabel(active), items: popupItems(active), selected: sel } : null;
  return { popup, setSelected, completion, popupKey, reopen };
}
