import type { Message } from '../../client/src/messaging/messageStore';

const AUTHORS = [
  { id: 'u-alice', name: 'alice', verified: true },
  { id: 'u-bob', name: 'bob' },
  { id: 'u-carol', name: 'carol' },
  { id: 'u-dave', name: 'dave' },
  { id: 'u-bot', name: 'annonces', bot: true },
];

const TEXTS = [
  'Salut tout le monde !',
  'Quelqu’un a testé la nouvelle version ? Ça a l’air **beaucoup** plus rapide.',
  'Voir https://example.org/notes/2024 pour le détail (section 3).',
  'Je regarde ça ce soir, @bob tu peux relire la PR ?',
  '> citation du message précédent\nOui, d’accord avec ça.',
  'Petit rappel : réunion à 14h dans `général`.',
  '```ts\nexport function somme(a: number, b: number) {\n  return a + b;\n}\n```',
  'Liste :\n- préparer la démo\n- corriger le bug #42\n- relire la doc',
  'Attention ||spoiler|| dans ce message, et un [lien masqué](https://example.com/page).',
  'Ok 👍',
  '*italique*, __souligné__, ~~barré~~ et `code en ligne`.',
  '```python\nfor i in range(3):\n    print("bonjour", i)\n```',
  'Une phrase un peu plus longue pour occuper deux lignes dans la liste des messages, comme dans une vraie discussion entre collègues qui échangent des idées.',
];

const REACTIONS = ['👍', '❤️', '😂', '🎉', '🔥'];

function rng(seed: number) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

/** `count` messages ending at `end`, oldest first, ids `prefix-<n>`; seeded, spread over several days. */
export function demoMessages(prefix: string, count: number, end: number, seed: number): Message[] {
  const r = rng(seed);
  const out: Message[] = [];
  let t = end;
  for (let i = count - 1; i >= 0; i--) {
    const a = AUTHORS[Math.floor(r() * AUTHORS.length)]!;
    const gap = r() < 0.6 ? r() * 4 * 60_000 : r() < 0.9 ? r() * 90 * 60_000 : r() * 20 * 3600_000;
    const m: Message = {
      id: `${prefix}-${i}`,
      channel_id: 'bench',
      author_id: a.id,
      author_username: a.name,
      author_avatar: null,
      author_verified: !!a.verified,
      author_is_bot: !!a.bot,
      content: TEXTS[Math.floor(r() * TEXTS.length)]!,
      created_at: new Date(t).toISOString(),
      edited_at: r() < 0.08 ? new Date(t + 60_000).toISOString() : null,
      pinned: r() < 0.02,
      attachments: [],
      reactions:
        r() < 0.25
          ? REACTIONS.slice(0, 1 + Math.floor(r() * 3)).map((emoji) => ({ emoji, count: 1 + Math.floor(r() * 4), me: r() < 0.3 }))
          : [],
    };
    out.push(m);
    t -= gap;
  }
  out.reverse();
  for (let i = 1; i < out.length; i++) {
    if (r() < 0.12) {
      const target = out[Math.floor(r() * i)]!;
      out[i] = { ...out[i]!, reply_to: target.id, reply_to_username: target.author_username, reply_to_content: target.content };
    }
  }
  return out;
}
