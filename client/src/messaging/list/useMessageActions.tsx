import { useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import toast from 'react-hot-toast';
import { shareableOrigin } from '../../core/session/env';
import { ask } from '../../shared/confirm';
import { ContextMenu, type ContextMenuEntry } from '../../shared/ContextMenu';
import { conversationCalls } from '../../conversations';
import { insertMention } from '../mention';
import { messageCalls } from '../messageApi';
import type { Message } from '../messageStore';
import { readRecentEmojis } from '../pickers/recentEmojis';
import { permalink, plainText, quickReactions } from './listModel';
import type { RowActions } from './MessageRow';
import type { MessageListProps } from './MessageList';
import type { UserSettings } from './timeLabels';
import { useRowExtras, type ListActions } from './useRowExtras';


function copy(text: string, done: string) {
  navigator.clipboard?.writeText(text).then(
    () => toast.success(done),
    () => toast.error('Copie impossible'),
  );
}

interface Menu {
  kind: 'row' | 'author';
  id: string;
  x: number;
  y: number;
}

interface Options {
  props: MessageListProps;
  messages: Message[];
  meId: string;
  settings: UserSettings;
  /** brings a message into view and flashes it */
  flashRow: (id: string) => boolean;
}

/**
 * What can be done to a message of the list: the rows' buttons, the edit in place, and the context menus of a
 * message and of its author, with the dialogs behind them. The actions are stable for the list's life: they read
 * the latest props and messages through references, so a new callback from the host draws no row again.
 */
export function useMessageActions({ props, messages, meId, settings, flashRow }: Options) {
  const { channelId, serverId, canManageMessages = false } = props;
  const navigate = useNavigate();
  const latest = useRef(props);
  latest.current = props;
  const messagesRef = useRef(messages);
  messagesRef.current = messages;
  const [quick] = useState(() => quickReactions(readRecentEmojis()));
  const [editing, setEditing] = useState<string | null>(null);
  const [menu, setMenu] = useState<Menu | null>(null);

  const find = (id: string) => messagesRef.current.find((m) => m.id === id);

  const actions = useMemo<ListActions>(
    () => ({
      toggleReaction: (id, emoji) => {
        const m = messagesRef.current.find((x) => x.id === id);
        const mine = m?.reactions?.some((r) => r.emoji === emoji && r.me);
        const { serverId: sid, channelId: cid } = latest.current;
        if (!mine) return latest.current.onAddReaction(id, emoji);
        const call = sid ? messageCalls.unreact(sid, cid, id, emoji) : messageCalls.toggleDmReaction(cid, id, emoji);
        call.catch(() => toast.error('Impossible de retirer la réaction'));
      },
      addReaction: (id, emoji) => latest.current.onAddReaction(id, emoji),
      startEdit: (id) => setEditing(id),
      saveEdit: (id, text) => {
        setEditing(null);
        latest.current.onEditMessage(id, text);
      },
      cancelEdit: () => setEditing(null),
      askDelete: (id) => {
        void ask({
          title: 'Supprimer le message',
          message: 'Êtes-vous sûr de vouloir supprimer ce message ? Cette action est irréversible.',
          cancelLabel: 'Annuler',
          confirmLabel: 'Supprimer',
          danger: true,
        }).then((yes) => yes && latest.current.onDeleteMessage(id));
      },
      reply: (m) => latest.current.onReply?.(m),
      openThread: (id) => latest.current.onOpenThread?.(id),
      pin: (id, pinned) => latest.current.onPinMessage?.(id, pinned),
      copyMarkdown: (id) => copy(messagesRef.current.find((m) => m.id === id)?.content ?? '', 'Copié en Markdown !'),
      copyLink: (id) => copy(permalink(shareableOrigin(), latest.current.serverId, latest.current.channelId, id), 'Lien copié !'),
      openMenu: (id, x, y) => setMenu({ kind: 'row', id, x, y }),
      openAuthorMenu: (id, x, y) => setMenu({ kind: 'author', id, x, y }),
      jumpTo: (id) => void flashRow(id),
    }),
    [flashRow],
  );
  const extras = useRowExtras({ channelId, serverId, settings, messagesRef, toggleReaction: actions.toggleReaction, addReaction: actions.addReaction });
  // Optional host callbacks decide which buttons rows offer; the functions themselves stay stable.
  const rowActions = useMemo<RowActions>(
    () => ({
      ...actions,
      ...extras.actions,
      reply: props.onReply ? actions.reply : null,
      openThread: props.onOpenThread ? actions.openThread : null,
      pin: props.onPinMessage ? actions.pin : null,
    }),
    [actions, extras.actions, !!props.onReply, !!props.onOpenThread, !!props.onPinMessage], // eslint-disable-line react-hooks/exhaustive-deps
  );

  const menuItems = (): ContextMenuEntry[] => {
    if (!menu) return [];
    const m = find(menu.id);
    if (!m) return [];
    const own = !!meId && m.author_id === meId;
    const name = m.author_username || 'inconnu';
    if (menu.kind === 'author')
      return [
        { label: 'Voir le profil', action: () => navigate(`/users/${m.author_id}`) },
        {
          label: 'Envoyer un message',
          disabled: own,
          action: () =>
            conversationCalls.openDm(m.author_id!).then(
              (dm) => navigate(`/dms/${dm}`),
              () => toast.error("Impossible d'ouvrir la conversation"),
            ),
        },
        { label: `Mentionner @${name}`, action: () => insertMention(`@${name} `) },
        { separator: true },
        { label: "Copier l'ID", action: () => copy(m.author_id ?? '', 'ID copié') },
      ];
    const more = extras.menuEntries(m, menu.x, menu.y);
    const items: ContextMenuEntry[] = [
      { name: 'Réactions rapides', row: quick.map((e) => ({ label: e, name: `Réagir avec ${e}`, action: () => actions.toggleReaction(m.id, e) })) },
    ];
    items.push(more.moreReactions);
    if (m.content) items.push({ label: 'Copier le texte', action: () => copy(m.content!, 'Texte copié') });
    items.push({ label: 'Copier le lien', action: () => copy(permalink(shareableOrigin(), serverId, channelId, m.id), 'Lien copié') });
    const share = (navigator as Navigator & { share?: (d: ShareData) => Promise<void> }).share;
    if (share)
      items.push({
        label: 'Partager',
        action: () =>
          void share
            .call(navigator, { title: 'Message Quillnest', text: plainText(m.content).slice(0, 200), url: permalink(shareableOrigin(), serverId, channelId, m.id) })
            .catch(() => {}),
      });
    items.push({ label: "Copier l'ID du message", action: () => copy(m.id, 'ID copié') }, { separator: true });
    if (props.onReply) items.push({ label: 'Répondre', action: () => props.onReply!(m) });
    if (props.onOpenThread) items.push({ label: 'Créer un fil', action: () => props.onOpenThread!(m.id) });
    items.push(more.forward);
    if (props.onPinMessage) items.push({ label: m.pinned ? 'Désépingler' : 'Épingler', action: () => props.onPinMessage!(m.id, !!m.pinned) });
    if (own || canManageMessages) {
      items.push({ separator: true });
      if (own) items.push({ label: 'Modifier', action: () => setEditing(m.id) });
      items.push({ label: 'Supprimer', danger: true, action: () => actions.askDelete(m.id) });
    }
    // reports go to a server's moderators: none in a direct conversation
    if (!own && serverId) items.push({ separator: true }, more.report);
    return items;
  };

  /** A click in the list closes the author menu and the transient popovers; a message's menu stays. */
  const onListClick = () => {
    setMenu((m) => (m?.kind === 'row' ? m : null));
    extras.closeTransient();
  };

  const overlays = (
    <>
      {menu && <ContextMenu x={menu.x} y={menu.y} items={menuItems()} onClose={() => setMenu(null)} label="Actions du message" />}
      {extras.overlays}
    </>
  );

  return { actions: rowActions, quick, editing, rowProps: extras.rowProps, onListClick, overlays };
}
