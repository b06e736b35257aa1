export interface ReportRecord {
  id: string;
  status: string;
  reason: string;
  reporter_username: string;
  created_at: string;
  message_content: string | null;
  comment?: string | null;
}

const REASONS: Record<string, string> = { spam: 'Spam', harassment: 'Harcèlement', nsfw: 'NSFW', other: 'Autre' };
const STATUSES: Record<string, string> = { pending: 'En attente', resolved: 'Résolu', dismissed: 'Rejeté' };

export const reasonLabel = (reason: string) => REASONS[reason] ?? reason;
export const statusLabel = (status: string) => STATUSES[status] ?? status;
