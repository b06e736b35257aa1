import { addMessage } from './chat.js';
import type { ForumPostRec } from './forum.js';
import { addPollRec } from './polls.js';
import type { State } from './state.js';
import { addThreadMessage, type ThreadRec } from './threads.js';

const at = (now: number, minutesAgo: number) => new Date(now - minutesAgo * 60_000).toISOString();

/** The demo thread and poll in général, and two posts in the entraide forum. */
export function seedThreadsAndForum(state: State, serverId: string, textId: string, forumId: string, now = Date.now()): void {
  const parent = addMessage(state, { server_id: serverId, channel_id: textId, author_id: '2', content: 'Qui veut tester la nouvelle version ?', created_at: at(now, 25) });
  const thread: ThreadRec = {
    id: state.ids.next(),
    server_id: serverId,
    channel_id: textId,
    title: 'Tests de la version',
    parent_message_id: parent.id,
    creator_id: '2',
    created_at: at(now, 24),
    last_activity: at(now, 24),
    locked: false,
    archived: false,
    messages: [],
    unread: new Map(),
  };
  state.threads.set(thread.id, thread);
  [
    ['1', 'Moi ! Je lance ça ce soir.', 24],
    ['3', 'Je peux tester sur mon portable.', 22],
    ['2', 'Merci à vous deux, je vous envoie le lien.', 20],
  ].forEach(([author, content, ago]) =>
    addThreadMessage(
      thread,
      { id: state.ids.next(), thread_id: thread.id, author_id: author as string, content: content as string, created_at: at(now, ago as number), edited_at: null, reactions: new Map() },
      [],
    ),
  );

  const poll = addPollRec(state, { server_id: serverId, channel_id: textId, creator_id: '1', question: 'Quel jour pour la réunion ?', options: ['Lundi', 'Mardi', 'Jeudi'] });
  addMessage(state, { server_id: serverId, channel_id: textId, author_id: '1', content: null, poll_id: poll.id, created_at: at(now, 15) });

  const post = (p: Omit<ForumPostRec, 'id' | 'server_id' | 'channel_id' | 'replies' | 'last_reply_at' | 'pinned' | 'locked'>, replies: [string, string, number][]) => {
    const rec: ForumPostRec = { ...p, id: state.ids.next(), server_id: serverId, channel_id: forumId, pinned: false, locked: false, last_reply_at: null, replies: [] };
    for (const [user, content, ago] of replies) {
      rec.replies.push({ id: state.ids.next(), post_id: rec.id, user_id: user, content, created_at: at(now, ago), edited_at: null, reactions: new Map() });
      rec.last_reply_at = at(now, ago);
    }
    state.forum.posts.set(rec.id, rec);
  };
  post({ title: 'Bienvenue sur le forum', content: 'Posez ici vos questions sur Quillnest, une question par post.', creator_id: '1', created_at: at(now, 2 * 24 * 60), tags: ['annonce'] }, []);
  post({ title: 'Comment activer la 2FA ?', content: 'Je ne trouve pas où activer la double authentification.', creator_id: '3', created_at: at(now, 5 * 60), tags: ['question', 'sécurité'] }, [
    ['1', 'Paramètres → Sécurité → « Activer la 2FA ».', 4 * 60],
    ['3', 'Trouvé, merci !', 3 * 60],
  ]);
}
