/** Plain text of a message for notifications, previews and excerpts. */
export function simplifyNotificationText(content: string): string {
  return content
    .replace(/```[\s\S]*?```/g, '[code]')
    .replace(/`([^`]*)`/g, '$1')
    .replace(/\*\*([\s\S]*?)\*\*/g, '$1')
    .replace(/__([\s\S]*?)__/g, '$1')
    .replace(/\*([^*\n]*?)\*/g, '$1')
    .replace(/~~([\s\S]*?)~~/g, '$1')
    .replace(/^#{1,3}\s+/gm, '')
    .replace(/^>\s?/gm, '')
    .replace(/\[([^\]]+)\]\(https?:\/\/[^)]+\)/g, '$1');
}

/** "@ann" followed by anything but a letter, digit or underscore, or by the end. */
export function mentionsUser(content: string, username: string): boolean {
  if (!username) return false;
  const needle = '@' + username;
  for (let at = content.indexOf(needle); at !== -1; at = content.indexOf(needle, at + 1)) {
    const next = content[at + needle.length];
    if (next === undefined || !/[A-Za-z0-9_]/.test(next)) return true;
  }
  return false;
}
