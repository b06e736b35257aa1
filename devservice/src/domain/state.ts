import { createActivity, type Activity } from './activity.js';
import { createChat, type Chat } from './chat.js';
import { createCodes, type Codes } from './codes.js';
import { createCommunity, type Community } from './community.js';
import { createDms, type Dms } from './dms.js';
import { createE2e, type E2e } from './e2e.js';
import { createForum, type Forum } from './forum.js';
import { createFriends, type Friends } from './friends.js';
import { createGroups, type Groups } from './groups.js';
import { createIds, type Ids } from './ids.js';
import { createMessageExtras, type MessageExtras } from './messageExtras.js';
import { createModeration, type Moderation } from './moderation.js';
import { createServerEvents, type ServerEvents } from './serverEvents.js';
import { createTickets, type Tickets } from './tickets.js';
import { createFeeds, type Feeds } from './feeds.js';
import { createPresence, type Presence } from './stats.js';
import { createPolls, type Polls } from './polls.js';
import { createReads, type Reads } from './reads.js';
import { createScheduled, type Scheduled } from './scheduled.js';
import { createSessions, type Sessions } from './sessions.js';
import { createStickers, type Stickers } from './stickers.js';
import { createTasks, type Tasks } from './tasks.js';
import { createTesting, type Testing } from './testing.js';
import { createThreads, type Threads } from './threads.js';
import { createUploads, type Uploads } from './uploads.js';
import { createUsers, type Users } from './users.js';
import { createAccount, type Account } from './userPrefs.js';
import { createVoice, type Voice } from './voice.js';

/** Everything the service holds, in memory; a reset replaces it whole. */
export interface State {
  ids: Ids;
  users: Users;
  /** key bindings, e-mail preferences and connected accounts of each user */
  account: Account;
  sessions: Sessions;
  codes: Codes;
  /** servers, members, roles, channels, categories, invites, server emojis and commands */
  community: Community;
  /** channel messages, edits, slow-mode clocks */
  chat: Chat;
  reads: Reads;
  /** friendships, requests, blocks, invitation links, the call log */
  friends: Friends;
  /** direct conversations */
  dms: Dms;
  /** group conversations */
  groups: Groups;
  /** published public keys and encrypted direct messages */
  e2e: E2e;
  extras: MessageExtras;
  scheduled: Scheduled;
  polls: Polls;
  uploads: Uploads;
  /** server stickers */
  stickers: Stickers;
  testing: Testing;
  /** threads of text channels */
  threads: Threads;
  /** forum posts and the tags forum channels offer */
  forum: Forum;
  /** channel task boards */
  tasks: Tasks;
  /** who is connected to which voice channel */
  voice: Voice;
  /** audit log and AutoMod rules per server */
  moderation: Moderation;
  /** scheduled events of servers */
  serverEvents: ServerEvents;
  /** support tickets and their categories */
  tickets: Tickets;
  /** feed subscriptions and GitHub webhook secrets */
  feeds: Feeds;
  /** when each user was last seen (statistics) */
  presence: Presence;
  /** server joins and pins for the activity page */
  activity: Activity;
}

export function createState(): State {
  return {
    ids: createIds(),
    users: createUsers(),
    account: createAccount(),
    sessions: createSessions(),
    codes: createCodes(),
    community: createCommunity(),
    chat: createChat(),
    reads: createReads(),
    friends: createFriends(),
    dms: createDms(),
    groups: createGroups(),
    e2e: createE2e(),
    extras: createMessageExtras(),
    scheduled: createScheduled(),
    polls: createPolls(),
    uploads: createUploads(),
    stickers: createStickers(),
    testing: createTesting(),
    threads: createThreads(),
    forum: createForum(),
    tasks: createTasks(),
    voice: createVoice(),
    moderation: createModeration(),
    serverEvents: createServerEvents(),
    tickets: createTickets(),
    feeds: createFeeds(),
    presence: createPresence(),
    activity: createActivity(),
  };
}
