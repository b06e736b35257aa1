export type TaskStatus = 'todo' | 'in_progress' | 'review' | 'done';
export type TaskPriority = 'low' | 'medium' | 'high' | 'urgent';

export interface Task {
  id: string;
  title: string;
  description: string | null;
  priority: TaskPriority;
  status: TaskStatus;
  due_date: string | null;
  assignee_username: string | null;
  assignee_avatar: string | null;
}

export const COLUMNS: { status: TaskStatus; label: string }[] = [
  { status: 'todo', label: 'Todo' },
  { status: 'in_progress', label: 'En cours' },
  { status: 'review', label: 'En review' },
  { status: 'done', label: 'Terminé' },
];

export const PRIORITIES: Record<TaskPriority, { label: string; tone: string }> = {
  low: { label: 'Low', tone: 'grey' },
  medium: { label: 'Medium', tone: 'blue' },
  high: { label: 'High', tone: 'orange' },
  urgent: { label: 'Urgent', tone: 'red' },
};

const DAY = 86_400_000;
const MONTHS = ['janv.', 'févr.', 'mars', 'avr.', 'mai', 'juin', 'juil.', 'août', 'sept.', 'oct.', 'nov.', 'déc.'];

/** "14 déc." */
export function dueLabel(iso: string): string {
  const d = new Date(iso);
  return `${d.getDate()} ${MONTHS[d.getMonth()]}`;
}

/** past: red with a warning mark; within 24 hours: orange; otherwise muted. */
export function dueTone(iso: string | null, now = Date.now()): 'past' | 'soon' | 'later' | null {
  if (!iso) return null;
  const at = Date.parse(iso);
  if (!Number.isFinite(at)) return null;
  if (at < now) return 'past';
  return at - now <= DAY ? 'soon' : 'later';
}

/** The board with one task moved, for the optimistic update. */
export const withStatus = (tasks: Task[], id: string, status: TaskStatus) => tasks.map((t) => (t.id === id ? { ...t, status } : t));
