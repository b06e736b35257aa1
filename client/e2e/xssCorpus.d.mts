export const payloads: string[];
export const PROBE_SOURCE: string;

export interface XssSeed {
  users: string[];
  channels: string[];
  /** alice's direct conversation with each user */
  dms: string[];
  /** alice's group named after each payload */
  groups: string[];
  batches: {
    server_id: string;
    channel_id: string;
    group_id: string;
    rows: { index: number; content: string; markup: string; reply: string; group_message: string }[];
  }[];
}

export interface XssReport {
  /** payload × field placements expected */
  fields: number;
  /** placements found drawn in the page */
  checked: number;
  batches: number;
  hits: string[];
  violations: string[];
  hazards: string[];
  missing: string[];
}

export function toastEvents(text: string, i: number): { type: string; [k: string]: unknown }[];

export function runCorpus(opts: {
  evaluate: (expression: string) => Promise<any>;
  push: (userId: string, event: { type: string; [k: string]: unknown }) => Promise<unknown>;
  seed: XssSeed;
  timeoutMs?: number;
}): Promise<XssReport>;

export function probeControl(
  evaluate: (expression: string) => Promise<any>,
  timeoutMs?: number,
): Promise<{ ran: boolean; blocked: boolean; hazards: string[] }>;
