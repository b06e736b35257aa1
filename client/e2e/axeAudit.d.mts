export const WCAG_TAGS: string[];
export const AUDIT_SOURCE: string;

export interface AuditRow {
  name: string;
  path: string;
  /** the router state the app would have passed along */
  state?: Record<string, unknown>;
  press?: string[];
  shows: string[];
  signedIn: boolean;
  firstRun?: boolean;
  desktop?: boolean;
}

export interface Violation {
  id: string;
  impact: string | null;
  help: string;
  nodes: { target: string; summary: string }[];
}

export const ROUTES: AuditRow[];

export function describe(violations: Violation[]): string[];

export function auditRoute(
  evaluate: (expression: string) => Promise<any>,
  row: AuditRow,
  opts?: { timeoutMs?: number },
): Promise<{ passes: number; violations: Violation[] }>;

export function auditControl(evaluate: (expression: string) => Promise<any>): Promise<string[]>;

export const WAIVERS: { rule: string; selector: string }[];
