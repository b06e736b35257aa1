const TABLE =
  'smile 😊, joy 😂, rofl 🤣, heart ❤️, thumbsup 👍, thumbsdown 👎, fire 🔥, star ⭐, check ✅, x ❌, wave 👋, clap 👏, pray 🙏, muscle 💪, eyes 👀, thinking 🤔, sob 😭, sweat_smile 😅, flushed 😳, sunglasses 😎, wink 😉, partying 🥳, rocket 🚀, tada 🎉, sparkles ✨, crown 👑, trophy 🏆, lightning ⚡, poop 💩, ghost 👻, skull 💀, alien 👽, robot 🤖, cat 🐱, dog 🐶, panda 🐼, fox 🦊, wolf 🐺, snail 🐌, bug 🐛, bee 🐝, butterfly 🦋, snake 🐍, pizza 🍕, burger 🍔, sushi 🍣, cake 🎂, cookie 🍪, coffee ☕, beer 🍺, wine 🍷, tada_cake 🎊, gem 💎, money 💰, bank 🏦, hammer 🔨, wrench 🔧, key 🔑, lock 🔒, unlock 🔓, bell 🔔, no_bell 🔕, loudspeaker 📢, mega 📣, envelope ✉️, bookmark 🔖, books 📚, pencil ✏️, computer 💻, phone 📱, camera 📷, tv 📺, headphones 🎧, gamepad 🎮, soccer ⚽, basketball 🏀, tennis 🎾, golf ⛳, sun ☀️, moon 🌙, cloud ☁️, rain 🌧️, snow ❄️, earth 🌍, tree 🌲, rose 🌹, sunflower 🌻, mushroom 🍄, rainbow 🌈, ok_hand 👌, peace ✌️, salute 🫡, point_right 👉, point_left 👈, point_up ☝️, point_down 👇, v ✌️, metal 🤘, call_me 🤙, handshake 🤝, hug 🤗, shrug 🤷, facepalm 🤦, running 🏃, dancer 💃, party 🎊, confused 😕, angry 😠, rage 😡, cry 😢, scream 😱, hushed 😯, gasp 😲, pleading 🥺, monocle 🧐, nerd 🤓, cool 😎, imp 👿, innocent 😇, kissing 😘, smirk 😏, unamused 😒, tired 😫, weary 😩, sleeping 😴, sick 🤒, mask 😷, cold 🥶, hot 🥵, dizzy 😵, exploding 🤯, cowboy 🤠, clown 🤡';

/** name → emoji, in the order the ":" popup lists them */
export const SHORTCODES: ReadonlyArray<readonly [string, string]> = TABLE.split(', ').map((entry) => {
  const space = entry.indexOf(' ');
  return [entry.slice(0, space), entry.slice(space + 1)] as const;
});

export interface CustomEmoji {
  id: string;
  name: string;
  url: string;
}

export type EmojiEntry = { kind: 'unicode'; name: string; emoji: string } | { kind: 'custom'; name: string; url: string };

/** At most 8 table entries, then at most 5 of the server's emojis, 10 in all. */
export function emojiMatches(query: string, custom: readonly CustomEmoji[] = []): EmojiEntry[] {
  const unicode: EmojiEntry[] = SHORTCODES.filter(([name]) => name.startsWith(query))
    .slice(0, 8)
    .map(([name, emoji]) => ({ kind: 'unicode', name, emoji }));
  const q = query.toLowerCase();
  const server: EmojiEntry[] = custom
    .filter((e) => e.name.toLowerCase().startsWith(q))
    .slice(0, 5)
    .map((e) => ({ kind: 'custom', name: e.name, url: e.url }));
  return [...unicode, ...server].slice(0, 10);
}

export const emojiInsertion = (entry: EmojiEntry) => (entry.kind === 'unicode' ? entry.emoji : `:${entry.name}:`);
