/** A server's category, as the settings dialog sets it and the discovery page filters by it. */
export const SERVER_CATEGORIES: ReadonlyArray<readonly [string, string]> = [
  ['gaming', 'Gaming'],
  ['community', 'Communauté'],
  ['tech', 'Tech'],
  ['music', 'Musique'],
  ['education', 'Éducation'],
  ['arts', 'Arts'],
  ['18plus', '18+'],
];
