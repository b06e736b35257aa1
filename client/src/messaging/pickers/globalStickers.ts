export interface GlobalSticker {
  id: string;
  emoji: string;
  name: string;
  category: string;
}

const TABLE: [string, string][] = [
  ['Réactions', '👍 thumbsup, 👎 thumbsdown, ❤️ heart, 😂 lol, 😮 wow, 😢 sad, 😡 angry, 🎉 party, 🔥 fire, 💯 hundred'],
  ['Animaux', '🐱 cat, 🐶 dog, 🐸 frog, 🦊 fox, 🐼 panda, 🦁 lion, 🐧 penguin, 🦋 butterfly, 🐙 octopus, 🦄 unicorn'],
];

export const GLOBAL_STICKER_CATEGORIES = TABLE.map(([c]) => c);

export const GLOBAL_STICKERS: GlobalSticker[] = TABLE.flatMap(([category, list]) =>
  list.split(', ').map((entry) => {
    const [emoji, name] = entry.split(' ') as [string, string];
    return { id: `global-${name}`, emoji, name, category };
  }),
);
