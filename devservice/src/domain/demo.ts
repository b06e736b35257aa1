import { hashPassword } from './passwords.js';
import { addUser } from './users.js';
import { createState, type State } from './state.js';
import { seedHistory } from './demoHistory.js';
import { seedDirect } from './demoDirect.js';
import { seedThreadsAndForum } from './demoThreads.js';
import { storeUpload } from './uploads.js';
import { addCategory, addChannel, addInvite, addMember, addRole, addServer } from './community.js';
import { addMessage } from './chat.js';
import { PERM } from './permissions.js';
import { addServerEvent } from './serverEvents.js';

/** Shared by `make run` and the tests; the README lists them. */
export const DEMO_PASSWORD = 'quillnest-demo';
export const CAROL_TOTP_SECRET = 'JBSWY3DPEHPK3PXP';
export const CAROL_BACKUP_CODE = 'a1b2-c3d4';

let demoHash: string | undefined;

export function seedDemo(state: State): State {
  demoHash ??= hashPassword(DEMO_PASSWORD);
  const password_hash = demoHash;
  addUser(state, { id: '1', username: 'alice', email: 'alice@quillnest.test', password: DEMO_PASSWORD, password_hash });
  addUser(state, { id: '2', username: 'bob', email: 'bob@quillnest.test', password: DEMO_PASSWORD, password_hash });
  addUser(state, {
    id: '3',
    username: 'carol',
    email: 'carol@quillnest.test',
    password: DEMO_PASSWORD,
    password_hash,
    totp_secret: CAROL_TOTP_SECRET,
    backup_codes: [CAROL_BACKUP_CODE],
  });
  state.users.settings.set('1', { interface_density: 'normal' });
  state.users.byId.get('1')!.is_admin = true;
  seedCafe(state);
  seedDirect(state);
  // Last, so the records above keep the ids they had before it.
  seedGameNight(state, '1');
  seedBookClub(state);
  return state;
}

/** Invite code of the demo server, listed in the README. */
export const CAFE_INVITE = 'quillnest-cafe';

function seedCafe(state: State) {
  const server = addServer(state, { id: '1', name: 'Quillnest Café', owner_id: '1' });
  const mod = addRole(state, { id: '3', server_id: server.id, name: 'Modérateur', color: 0x3ba55c, permissions: 2 ** PERM.MANAGE_MESSAGES, position: 1, is_everyone: false, hoisted: true });
  addMember(state, server.id, '2', [mod.id]);
  addMember(state, server.id, '3');
  const cat = addCategory(state, { id: '4', server_id: server.id, name: 'Général', position: 0 });
  addChannel(state, { id: '7', server_id: server.id, name: 'général', type: 'text', category_id: cat.id, position: 0 });
  seedHistory(state, server.id, '7');
  addChannel(state, { id: '8', server_id: server.id, name: 'annonces', type: 'announcement', category_id: cat.id, position: 1 });
  addChannel(state, { id: '9', server_id: server.id, name: 'entraide', type: 'forum', category_id: cat.id, position: 2 });
  addChannel(state, { id: '10', server_id: server.id, name: 'Salon vocal', type: 'voice', category_id: cat.id, position: 3 });
  addInvite(state, { server_id: server.id, inviter_id: '1', code: CAFE_INVITE });
  seedComposerDemo(state, server.id);
  seedThreadsAndForum(state, server.id, '7', '9');
}

/** Invite code of carol's public server, listed in the README. */
export const CLUB_INVITE = 'club-lecture';

/** carol's public server, found on the discovery pages; alice and bob are not members. */
function seedBookClub(state: State) {
  const server = addServer(state, { name: 'Club Lecture', owner_id: '3' });
  Object.assign(server, {
    description: 'Un club de lecture : romans, essais et bandes dessinées, une lecture commune par mois.',
    is_public: true,
    server_category: 'community',
    tags: ['lecture', 'livres', 'discussion'],
  });
  const livres = addChannel(state, { server_id: server.id, name: 'livres', type: 'text' });
  server.system_channel_id = livres.id;
  addMessage(state, { server_id: server.id, channel_id: livres.id, author_id: '3', content: 'Bienvenue au club ! Ce mois-ci : « Le Petit Prince ».' });
  addInvite(state, { server_id: server.id, inviter_id: '3', code: CLUB_INVITE });
}

/** alice's game night, a week from today at 20:00 local time, with nobody signed up yet. */
function seedGameNight(state: State, serverId: string, now = new Date()) {
  const start = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 7, 20, 0);
  const end = new Date(start.getTime() + 3 * 3_600_000);
  addServerEvent(state, {
    server_id: serverId,
    creator_id: '1',
    name: 'Soirée jeux',
    description: 'Jeux de société et parties en ligne dans le salon vocal. Tout le monde est bienvenu !',
    start_time: start.toISOString(),
    end_time: end.toISOString(),
    location: 'Salon vocal',
  });
}

const EMOJI_SVG = (fill: string, glyph: string) =>
  `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><circle cx="16" cy="16" r="15" fill="${fill}"/><text x="16" y="22" font-size="16" text-anchor="middle" fill="#fff" font-family="sans-serif">${glyph}</text></svg>`;

/** Two bot commands and two server emojis for the composer's autocompletion. */
function seedComposerDemo(state: State, serverId: string): void {
  state.community.commands.set(serverId, [
    { name: 'meteo', description: 'Donne la météo du jour', bot_name: 'Météo' },
    { name: 'roll', description: 'Lance un dé à six faces', bot_name: null },
  ]);
  state.community.emojis.set(
    serverId,
    [
      ['quillnest', '#5865f2', 'Q'],
      ['cafe', '#8b5a2b', 'C'],
    ].map(([name, fill, glyph]) => {
      const up = storeUpload(state.uploads, Buffer.from(EMOJI_SVG(fill!, glyph!)), 'image/svg+xml', null, { server: serverId });
      return { id: up.id, name: name!, url: `/uploads/${up.id}/${name}.svg` };
    }),
  );
}

export function demoState(): State {
  const state = seedDemo(createState());
  // The demo history starts out read; what is posted from now on counts as unread.
  state.reads.since = Date.now();
  return state;
}
