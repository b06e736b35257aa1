export const STATUS_LABELS: Record<string, string> = {
  online: 'En ligne',
  idle: 'Absent',
  dnd: 'Ne pas déranger',
  invisible: 'Invisible',
  offline: 'Hors ligne',
};

interface LineFields {
  custom_status?: unknown;
  custom_status_emoji?: unknown;
  status?: unknown;
  discriminator?: unknown;
}

const text = (v: unknown) => (typeof v === 'string' ? v.trim() : '');

/** The user bar's second line: the custom status with its emoji, else the status label, else the tag. */
export function userBarLine(user: LineFields): string {
  const custom = [text(user.custom_status_emoji), text(user.custom_status)].filter(Boolean).join(' ');
  if (custom) return custom;
  const label = STATUS_LABELS[text(user.status)];
  if (label) return label;
  return `#${text(user.discriminator) || '0000'}`;
}
