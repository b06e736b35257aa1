export type ReminderPreset = 'in20' | 'in60' | 'tonight' | 'tomorrow';

export const REMINDER_PRESETS: [ReminderPreset, string][] = [
  ['in20', 'Dans 20 min'],
  ['in60', 'Dans 1 heure'],
  ['tonight', 'Ce soir (18h)'],
  ['tomorrow', 'Demain matin (9h)'],
];

export function reminderTime(preset: ReminderPreset, now: Date): Date {
  switch (preset) {
    case 'in20':
      return new Date(now.getTime() + 20 * 60_000);
    case 'in60':
      return new Date(now.getTime() + 60 * 60_000);
    case 'tonight':
      return new Date(now.getFullYear(), now.getMonth(), now.getDate(), 18, 0, 0);
    case 'tomorrow':
      return new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 9, 0, 0);
  }
}
