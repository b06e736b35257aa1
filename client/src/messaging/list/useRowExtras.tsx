import { useCallback, useMemo, useRef, useState, type MutableRefObject, type ReactNode } from 'react';
import { useQuery } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import type { Message } from '../messageStore';
import type { ContextMenuEntry } from '../../shared/ContextMenu';
import { EditHistoryDialog, ForwardDialog, ImageViewer, ProfilePopover, ReminderPopover, ReportDialog } from '../dialogs';
import { messageCalls, type Reactor } from '../messageApi';
import { DoubleClickBar, ReactorsTooltip } from './rowOverlays';
import { ReactionEmojiPicker } from './ReactionEmojiPicker';
import type { RowActions } from './MessageRow';
import type { UserSettings } from './timeLabels';
import { fetchMembersDetailed, serverKeys } from '../../servers';

export type ExtraActions = Pick<
  RowActions,
  'save' | 'forward' | 'translate' | 'closeTranslation' | 'remind' | 'report' | 'showReactors' | 'openImage' | 'openEdits' | 'openProfile' | 'openDoubleBar'
>;

/** What the list itself implements; the rest comes from here. */
export type ListActions = Omit<RowActions, keyof ExtraActions>;

type Dialog =
  | { kind: 'forward' | 'report' | 'edits'; id: string }
  | { kind: 'image'; images: string[]; start: number }
  | { kind: 'reminder' | 'picker'; id: string; x: number; y: number };

interface Options {
  channelId: string;
  serverId: string;
  settings: UserSettings;
  messagesRef: MutableRefObject<Message[]>;
  toggleReaction: (id: string, emoji: string) => void;
  addReaction: (id: string, emoji: string) => void;
}

const isImage = (a: { content_type?: string }) => (a.content_type ?? '').startsWith('image/');

/**
 * The per-message actions that open something (dialogs, popovers, translations) and the state behind them.
 * The actions are stable for the list's life; they read the latest values through references.
 */
export function useRowExtras({ channelId, serverId, settings, messagesRef, toggleReaction, addReaction }: Options) {
  const where = useRef({ channelId, serverId });
  where.current = { channelId, serverId };
  const reactions = useRef({ toggleReaction, addReaction });
  reactions.current = { toggleReaction, addReaction };

  const [translations, setTranslations] = useState<Record<string, string>>({});
  const translationsRef = useRef(translations);
  translationsRef.current = translations;
  const [translating, setTranslating] = useState<Record<string, boolean>>({});
  const inFlight = useRef(new Set<string>());
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const [profile, setProfile] = useState<{ userId: string; x: number; y: number } | null>(null);
  const [reactors, setReactors] = useState<{ emoji: string; users: Reactor[]; x: number; y: number } | null>(null);
  const [bar, setBar] = useState<{ id: string; x: number; y: number } | null>(null);
  const reactorsAsked = useRef(0);

  const filter = settings.explicit_content_filter;
  const detailed = useQuery({
    queryKey: serverKeys.membersDetailed(serverId),
    queryFn: () => fetchMembersDetailed(serverId),
    enabled: !!serverId && filter === 'members_without_roles',
    staleTime: 60_000,
    retry: false,
  });
  const noRoles = useMemo(
    () => new Set((detailed.data ?? []).filter((m) => !Array.isArray(m.roles) || m.roles.length === 0).map((m) => m.user_id)),
    [detailed.data],
  );

  const find = (id: string) => messagesRef.current.find((m) => m.id === id);

  const actions = useMemo<Omit<ExtraActions, 'report'> & { report: (id: string) => void }>(
    () => ({
      save: (id) => {
        const { channelId: cid, serverId: sid } = where.current;
        messageCalls.save(id, cid, sid).then(
          () => toast.success('Message sauvegardé'),
          () => toast.error('Erreur lors de la sauvegarde'),
        );
      },
      forward: (id) => setDialog({ kind: 'forward', id }),
      translate: (id) => {
        if (translationsRef.current[id] !== undefined) {
          setTranslations(({ [id]: _gone, ...rest }) => rest);
          return;
        }
        if (inFlight.current.has(id)) return;
        inFlight.current.add(id);
        setTranslating((t) => ({ ...t, [id]: true }));
        messageCalls
          .translate(id)
          .then(
            (text) => setTranslations((t) => ({ ...t, [id]: text })),
            () => toast.error('Traduction indisponible'),
          )
          .finally(() => {
            inFlight.current.delete(id);
            setTranslating(({ [id]: _done, ...rest }) => rest);
          });
      },
      closeTranslation: (id) => setTranslations(({ [id]: _gone, ...rest }) => rest),
      remind: (id, x, y) => setDialog({ kind: 'reminder', id, x, y }),
      report: (id) => setDialog({ kind: 'report', id }),
      showReactors: (id, emoji, x, y) => {
        const ask = ++reactorsAsked.current;
        messageCalls.reactors(id, emoji).then(
          (users) => ask === reactorsAsked.current && setReactors({ emoji, users, x, y }),
          () => {},
        );
      },
      openImage: (id, index) => {
        const images = (find(id)?.attachments ?? []).filter(isImage).map((a) => a.url);
        if (images.length) setDialog({ kind: 'image', images, start: index });
      },
      openEdits: (id) => setDialog({ kind: 'edits', id }),
      openProfile: (userId, x, y) => setProfile({ userId, x, y }),
      openDoubleBar: (id, x, y) => setBar({ id, x, y }),
    }),
    [], // eslint-disable-line react-hooks/exhaustive-deps
  );
  const rowActions = useMemo<ExtraActions>(() => ({ ...actions, report: serverId ? actions.report : null }), [actions, !!serverId]); // eslint-disable-line react-hooks/exhaustive-deps

  const close = useCallback(() => setDialog(null), []);
  const closeProfile = useCallback(() => setProfile(null), []);
  const closeReactors = useCallback(() => setReactors(null), []);

  /** Media of other people's messages hidden behind the filter. */
  const sensitive = (m: Message, own: boolean) =>
    !own && (filter === 'all' || (filter === 'members_without_roles' && !!serverId && !!m.author_id && noRoles.has(m.author_id)));

  const rowProps = (m: Message, own: boolean) => ({
    translation: translations[m.id],
    translating: !!translating[m.id],
    sensitive: sensitive(m, own),
  });

  const menuEntries = (m: Message, x: number, y: number) => ({
    moreReactions: { label: 'Plus de réactions', action: () => setDialog({ kind: 'picker', id: m.id, x, y }) } satisfies ContextMenuEntry,
    forward: { label: 'Transférer', action: () => actions.forward(m.id) } satisfies ContextMenuEntry,
    report: { label: 'Signaler', action: () => actions.report(m.id) } satisfies ContextMenuEntry,
  });

  /** What a click on the list closes. */
  const closeTransient = () => {
    setProfile(null);
    setBar(null);
  };

  let overlay: ReactNode = null;
  if (dialog?.kind === 'forward') overlay = <ForwardDialog messageId={dialog.id} channelId={channelId} serverId={serverId} onClose={close} />;
  else if (dialog?.kind === 'report') overlay = <ReportDialog messageId={dialog.id} onClose={close} />;
  else if (dialog?.kind === 'edits') overlay = <EditHistoryDialog messageId={dialog.id} settings={settings} onClose={close} />;
  else if (dialog?.kind === 'image') overlay = <ImageViewer images={dialog.images} start={dialog.start} onClose={close} />;
  else if (dialog?.kind === 'reminder') overlay = <ReminderPopover messageId={dialog.id} x={dialog.x} y={dialog.y} onClose={close} />;
  else if (dialog?.kind === 'picker') {
    const id = dialog.id;
    overlay = (
      <ReactionEmojiPicker
        x={dialog.x}
        y={dialog.y}
        serverId={serverId}
        onClose={close}
        onPick={(e) => {
          close();
          reactions.current.toggleReaction(id, e);
        }}
      />
    );
  }

  const overlays = (
    <>
      {overlay}
      {profile && <ProfilePopover userId={profile.userId} x={profile.x} y={profile.y} onClose={closeProfile} />}
      {reactors && <ReactorsTooltip emoji={reactors.emoji} users={reactors.users} x={reactors.x} y={reactors.y} onClose={closeReactors} />}
      {bar && (
        <DoubleClickBar
          x={bar.x}
          y={bar.y}
          onPick={(e) => {
            setBar(null);
            reactions.current.addReaction(bar.id, e);
          }}
        />
      )}
    </>
  );

  return { actions: rowActions, rowProps, menuEntries, closeTransient, overlays };
}
