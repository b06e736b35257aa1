import { SHORTCODES } from '../composer/shortcodes';

export interface EmojiCategory {
  /** the tab's name */
  name: string;
  /** the tab's icon: the first emoji */
  icon: string;
  emojis: string[];
}

const RAW: [string, string][] = [
  ['😀 Smileys', '😀 😃 😄 😁 😆 😅 🤣 😂 🙂 🙃 😉 😊 😇 🥰 😍 🤩 😘 😗 😚 😙 😋 😛 😜 🤪 😝 🤑 🤗 🤭 🤫 🤔 🤐 🤨 😐 😑 😶 😏 😒 🙄 😬 😌 😔 😪 🤤 😴 😷 🤒 🤕 🤢 🤮 🥵 🥶 🥴 😵 🤯 🤠 🥳 😎 🤓 🧐 😕 😟 🙁 😮 😯 😲 😳 🥺 😦 😧 😨 😰 😥 😢 😭 😱 😖 😣 😞 😓 😩 😫 🥱 😤 😡 😠 🤬 😈 👿 💀 👻 👽 🤖 💩 🤡'],
  ['👋 Gestes', '👋 🤚 🖐️ ✋ 🖖 👌 🤌 🤏 ✌️ 🤞 🤟 🤘 🤙 👈 👉 👆 👇 ☝️ 👍 👎 ✊ 👊 🤛 🤜 👏 🙌 👐 🤲 🤝 🙏 ✍️ 💅 🤳 💪 🦾 🦵 🦶 👂 👃 🧠 👀 👁️ 👅 👄 🫡 🤷 🤦 🙋 🙇 💃 🕺 🏃'],
  ['❤️ Cœurs', '❤️ 🧡 💛 💚 💙 💜 🖤 🤍 🤎 💔 ❣️ 💕 💞 💓 💗 💖 💘 💝 💟 💌 💋 💯 💢 💥 💫 💦 💨 ✨ 🎉 🎊 🎈 🎁 🎂 🏆 🥇 🎀 🪅 🎆 🎇'],
  ['🐶 Animaux', '🐶 🐱 🐭 🐹 🐰 🦊 🐻 🐼 🐨 🐯 🦁 🐮 🐷 🐸 🐵 🙈 🙉 🙊 🐔 🐧 🐦 🐤 🦆 🦅 🦉 🦇 🐺 🐗 🐴 🦄 🐝 🐛 🦋 🐌 🐞 🐜 🕷️ 🐢 🐍 🦎 🐙 🦑 🦀 🐡 🐠 🐟 🐬 🐳 🐋 🦈 🐊 🐅 🐆 🦓 🦍 🐘 🦒 🦘 🐪 🐫 🐑 🐐 🦌 🐕 🐈 🐓 🦃 🦚 🦜 🐇 🦔'],
  ['🍎 Nourriture', '🍎 🍐 🍊 🍋 🍌 🍉 🍇 🍓 🫐 🍈 🍒 🍑 🥭 🍍 🥥 🥝 🍅 🥑 🍆 🥔 🥕 🌽 🌶️ 🥒 🥬 🥦 🧄 🧅 🍄 🥜 🍞 🥐 🥖 🥨 🥯 🧀 🥚 🍳 🥞 🧇 🥓 🍗 🍖 🌭 🍔 🍟 🍕 🥪 🌮 🌯 🥗 🍝 🍜 🍲 🍣 🍱 🥟 🍤 🍙 🍚 🍦 🍩 🍪 🎂 🍰 🧁 🍫 🍬 🍭 🍯 ☕ 🍵 🧃 🥤 🍺 🍻 🍷 🥂 🍸 🍹 🧉'],
  ['⚽ Sports', '⚽ 🏀 🏈 ⚾ 🥎 🎾 🏐 🏉 🥏 🎱 🏓 🏸 🏒 🏑 🥍 🏏 ⛳ 🏹 🎣 🥊 🥋 🎽 🛹 🛷 ⛸️ 🥌 🎿 ⛷️ 🏂 🏋️ 🤸 ⛹️ 🤺 🤾 🏌️ 🏇 🧘 🏄 🏊 🚴 🏆 🥇 🥈 🥉 🏅 🎖️ 🎮 🕹️ 🎲 🧩 ♟️ 🎯 🎳 🎰'],
  ['🌍 Nature', '🌍 🌎 🌏 🌕 🌙 ⭐ 🌟 ☀️ 🌤️ ⛅ ☁️ 🌧️ ⛈️ 🌩️ ❄️ ☃️ ⛄ 🌬️ 🌈 🌊 💧 🔥 🌪️ 🌫️ 🌵 🌲 🌳 🌴 🌱 🌿 ☘️ 🍀 🍁 🍂 🍃 🌷 🌹 🥀 🌺 🌸 🌼 🌻 🏔️ ⛰️ 🌋 🏕️ 🏖️ 🏜️ 🏝️ 🏞️ 🏙️ 🌆 🌃'],
  ['🚗 Objets', '🚗 🚕 🚙 🚌 🚎 🏎️ 🚓 🚑 🚒 🚐 🚚 🚜 🛵 🏍️ 🚲 🛴 🚂 🚆 🚇 ✈️ 🚀 🛸 🚁 ⛵ 🚤 🛳️ ⚓ 💻 🖥️ ⌨️ 🖱️ 📱 ☎️ 📷 🎥 📺 📻 🎧 🎤 🎸 🎹 🥁 💡 🔦 📚 📖 ✏️ 🖊️ 📝 📎 📌 ✂️ 🔒 🔓 🔑 🔨 🔧 ⚙️ 🧲 💰 💎 ⏰ ⌛ 📦 ✉️ 🔔 🎁'],
];

export const EMOJI_CATEGORIES: EmojiCategory[] = RAW.map(([label, list]) => {
  const emojis = list.split(' ');
  return { name: label.slice(label.indexOf(' ') + 1), icon: emojis[0]!, emojis };
});

const NAMES = new Map<string, string[]>();
for (const [name, emoji] of SHORTCODES) NAMES.set(emoji, [...(NAMES.get(emoji) ?? []), name]);

/** Every emoji of every category that contains the lower-cased query as text, or whose shortcode name does. */
export function searchEmojis(query: string): string[] {
  const q = query.trim().toLowerCase();
  if (!q) return [];
  const out = new Set<string>();
  for (const c of EMOJI_CATEGORIES)
    for (const e of c.emojis) if (e.includes(q) || (NAMES.get(e) ?? []).some((n) => n.includes(q))) out.add(e);
  return [...out];
}
