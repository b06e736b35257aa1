// The small task board of each text channel.

export const TASK_STATUSES = ['todo', 'in_progress', 'review', 'done'] as const;
export const TASK_PRIORITIES = ['low', 'medium', 'high', 'urgent'] as const;
export type TaskStatus = (typeof TASK_STATUSES)[number];
export type TaskPriority = (typeof TASK_PRIORITIES)[number];

export interface TaskRec {
  id: string;
  channel_id: string;
  title: string;
  description: string | null;
  priority: TaskPriority;
  status: TaskStatus;
  due_date: string | null;
  assignee_id: string | null;
  creator_id: string;
  created_at: string;
}

/** channel id -> tasks, oldest first */
export type Tasks = Map<string, TaskRec[]>;
export const createTasks = (): Tasks => new Map();

export const MAX_TASK_TITLE = 200;
export const MAX_TASK_DESCRIPTION = 1000;
