import { addMessage, type MessageRec } from './chat.js';
import type { State } from './state.js';

const LINES = [
  'Salut tout le monde !',
  'Quelqu’un a testé la nouvelle version ?',
  'Oui, ça marche bien chez moi 👍',
  'Je regarde ça ce soir.',
  'Bonne idée, on en parle demain ?',
  'Le café est prêt ☕',
  'J’ai poussé un correctif sur la branche principale.',
  'Voir la doc : https://developer.mozilla.org/fr/docs/Web/JavaScript',
  'Petit rappel : réunion à **14h** dans le salon vocal.',
  'C’est *vraiment* plus rapide maintenant.',
  'Quelqu’un connaît un bon tuto ? [le guide](https://react.dev/learn) est pas mal.',
  'Attention, ||spoiler|| pour ceux qui n’ont pas fini.',
  'Je suis d’accord avec toi.',
  'On fait une pause ?',
  'Merci pour l’aide !',
  'Ça compile enfin 🎉',
  'La recette est sur https://fr.wikipedia.org/wiki/Croissant (la vraie).',
  '> Le mieux est l’ennemi du bien\nExactement.',
  'Liste des courses :\n- café\n- lait\n- croissants',
  'Étapes :\n1. cloner\n2. `npm ci`\n3. `make run`',
  'Je relance les tests.',
  'Bizarre, ça passe en local.',
  'Bon week-end !',
  'Qui est dispo pour une partie ce soir ?',
];

const CODE = [
  '```ts\nexport function somme(a: number, b: number): number {\n  return a + b;\n}\n```',
  '```python\ndef bonjour(nom):\n    print(f"Bonjour {nom} !")\n```',
  'Essaie ça :\n```bash\ngit pull --rebase && make test\n```',
  '```json\n{ "theme": "dark", "zoom": 1.1 }\n```',
];

const REPLIES = ['Bien vu !', 'Tu es sûr ?', 'Merci, je regarde.', 'Haha 😂', 'Pareil pour moi.', 'Je confirme.'];
const EMOJIS = ['👍', '❤️', '😂', '🎉', '🔥', '👀'];
const AUTHORS = ['1', '2', '3'];

/** A small seeded generator so every reset gives the same history. */
function seeded(seed: number) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** About `count` messages over the last `days` days, ending half an hour ago, in bursts of conversation. */
export function seedHistory(state: State, serverId: string, channelId: string, count = 320, days = 6, now = Date.now()): MessageRec[] {
  const rand = seeded(7);
  const pick = <T>(xs: readonly T[]) => xs[Math.floor(rand() * xs.length)]!;
  const end = now - 30 * 60_000;
  const start = end - days * 86_400_000;
  const step = (end - start) / count;
  const made: MessageRec[] = [];
  let author = '1';
  let t = start;
  for (let i = 0; i < count; i++) {
    // Bursts: usually a short gap, sometimes hours of silence.
    t += rand() < 0.12 ? step * (2 + rand() * 6) : step * rand() * 0.6;
    t = Math.min(t, end);
    if (rand() < 0.45) author = pick(AUTHORS);
    const roll = rand();
    let content: string;
    let reply_to: string | null = null;
    if (roll < 0.07) content = pick(CODE);
    else if (roll < 0.17 && made.length > 3) {
      reply_to = made[made.length - 1 - Math.floor(rand() * 3)]!.id;
      content = pick(REPLIES);
    } else content = pick(LINES);
    const reactions = new Map<string, Set<string>>();
    if (rand() < 0.18) {
      const emoji = pick(EMOJIS);
      reactions.set(emoji, new Set(AUTHORS.filter((a) => a !== author && rand() < 0.7)));
      if (reactions.get(emoji)!.size === 0) reactions.delete(emoji);
    }
    made.push(
      addMessage(state, {
        server_id: serverId,
        channel_id: channelId,
        author_id: author,
        content,
        reply_to,
        created_at: new Date(Math.round(t)).toISOString(),
        reactions,
        pinned: i === 40 || i === count - 25,
      }),
    );
  }
  return made;
}
