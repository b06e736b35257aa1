import { addDmMessage, openDm, setDmPin } from './dms.js';
import { requestFriendship } from './friends.js';
import { addGroupMessage, createGroup } from './groups.js';
import type { State } from './state.js';

const ALICE = '1';
const BOB = '2';
const CAROL = '3';

/** [author, text]; the first block is yesterday evening, the second this morning. */
const YESTERDAY: [string, string][] = [
  [BOB, 'Salut Alice ! Tu as deux minutes ?'],
  [ALICE, 'Salut Bob, oui vas-y.'],
  [BOB, 'Je prépare la démo de vendredi, tu peux relire le plan ?'],
  [ALICE, 'Bien sûr, envoie-le.'],
  [BOB, 'Plan : 1. connexion 2. serveur Quillnest Café 3. messages privés 4. appels'],
  [ALICE, 'Ça me paraît bien. On garde les appels pour la fin ?'],
  [BOB, 'Oui, c’est le plus fragile.'],
  [ALICE, 'Ok. Et qui présente ?'],
  [BOB, 'Je commence, tu prends la partie messages ?'],
  [ALICE, 'Avec plaisir 😊'],
  [BOB, 'Parfait. Rendez-vous jeudi pour une répétition ?'],
  [ALICE, 'Jeudi 14h, ça te va ?'],
  [BOB, 'Noté !'],
  [ALICE, 'Je réserve le salon vocal.'],
  [BOB, 'Merci, bonne soirée !'],
  [ALICE, 'Bonne soirée 👋'],
];
const TODAY: [string, string][] = [
  [BOB, 'Bonjour ! Petite question sur la démo.'],
  [ALICE, 'Oui ?'],
  [BOB, 'On montre les réactions et les épingles ?'],
  [ALICE, 'Oui, c’est rapide à montrer.'],
  [BOB, 'J’ai épinglé le plan pour ne pas le perdre.'],
  [ALICE, 'Bonne idée.'],
  [BOB, 'Tu as vu le nouveau thème ?'],
  [ALICE, 'Pas encore, je regarde ce midi.'],
  [BOB, 'Il est vraiment plus lisible.'],
  [ALICE, 'Je te dis ça après le café ☕'],
  [BOB, 'Haha, comme d’habitude.'],
  [ALICE, 'Exactement 😄'],
  [BOB, 'À tout à l’heure alors.'],
  [ALICE, 'À tout à l’heure !'],
];

/** The group "Projet Quillnest", this morning, before the latest direct messages. */
const GROUP: [string, string][] = [
  [ALICE, 'Bienvenue dans le groupe du projet !'],
  [BOB, 'Merci ! Je m’occupe de la démo des messages privés.'],
  [CAROL, 'Et moi des tests sur le bureau.'],
  [ALICE, 'Parfait. Point d’étape demain à 10h ?'],
  [BOB, 'Pareil, à demain 👍'],
  [CAROL, 'Ça marche pour moi.'],
];

/** alice and bob are friends with a conversation over two days; carol asked alice; bob and carol are not friends; the three share a group. */
export function seedDirect(state: State, now = Date.now()): void {
  requestFriendship(state, ALICE, BOB, new Date(now - 10 * 86_400_000));
  requestFriendship(state, BOB, ALICE);
  requestFriendship(state, CAROL, ALICE, new Date(now - 3_600_000));

  const { dm } = openDm(state, ALICE, BOB, new Date(now - 2 * 86_400_000));
  const post = (block: [string, string][], start: number, step: number) =>
    block.map(([sender_id, content], i) => addDmMessage(state, { dm_id: dm.id, sender_id, content, created_at: new Date(start + i * step).toISOString() }));
  const first = post(YESTERDAY, now - 28 * 3_600_000, 6 * 60_000);
  const second = post(TODAY, now - 3 * 3_600_000, 9 * 60_000);

  const plan = first[4]!;
  // "Jeudi 14h, ça te va ?" answered by "Noté !"
  first[12]!.reply_to_id = first[11]!.id;
  first[9]!.reactions.set('👍', new Set([BOB]));
  plan.reactions.set('🎉', new Set([ALICE]));
  setDmPin(state, plan, BOB, true, new Date(Date.parse(second[4]!.created_at)));

  const start = now - 5 * 3_600_000;
  const group = createGroup(state, ALICE, [BOB, CAROL], 'Projet Quillnest', new Date(start - 60_000));
  const said = GROUP.map(([sender_id, content], i) =>
    addGroupMessage(state, { group_id: group.id, sender_id, content, created_at: new Date(start + i * 20 * 60_000).toISOString() }),
  );
  said[1]!.reactions.set('🎉', new Set([ALICE, CAROL]));
  said[4]!.reply_to_id = said[3]!.id;
}
