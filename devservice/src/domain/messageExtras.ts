// What users keep about messages: saved messages, reminders and reports.

export interface SavedRec {
  message_id: string;
  /** the channel, or the direct conversation when `server_id` is null */
  channel_id: string;
  server_id: string | null;
  saved_at: string;
}

export interface ReminderRec {
  id: string;
  user_id: string;
  message_id: string;
  remind_at: string;
  /** set when the time came: the text sent */
  content?: string;
  due?: boolean;
  delivered?: boolean;
  cancel?: () => void;
}

export interface ReportRec {
  id: string;
  reporter_id: string;
  message_id: string;
  /** where the message was, kept for when it is deleted */
  server_id: string;
  channel_id: string;
  author_id: string;
  reason: string;
  comment: string | null;
  created_at: string;
  status: 'pending' | 'resolved' | 'dismissed';
  /** the moderator who settled it */
  resolved_by?: string;
}

export interface MessageExtras {
  /** user id -> saved messages, oldest first */
  saved: Map<string, SavedRec[]>;
  reminders: ReminderRec[];
  reports: ReportRec[];
}

export function createMessageExtras(): MessageExtras {
  return { saved: new Map(), reminders: [], reports: [] };
}

export const REPORT_REASONS = ['spam', 'harassment', 'nsfw', 'other'] as const;
