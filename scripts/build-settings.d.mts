export function makefileDefaults(text?: string): Record<string, string>;
export function normalizeOrigin(origin: string): string;
export function buildSettings(env?: Record<string, string | undefined>): {
  serviceOrigin: string;
  adminMail: string;
  legalUrl: string;
  tenorKey: string;
  feedFinderUrl: string;
};
