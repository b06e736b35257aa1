export interface CrawlRow {
  name: string;
  path?: string;
  steps?: (string | { click?: string; hover?: string; context?: string; text?: string; within?: string; key?: string })[];
  shows: string[];
  copies?: boolean;
}

export interface Finding {
  kind: string;
  detail: string;
}

export interface CrawlResult {
  route: string;
  path: string;
  findings: Finding[];
  /** pictures and background pictures on the screen when it was checked */
  pictures: number;
  ms: number;
}

export type Places = Record<'dm' | 'group' | 'post' | 'stage' | 'video' | 'friendInvite', string> & {
  /** what each uploaded picture is, to its address on the service */
  uploads: Record<string, string>;
};

export const ROUTES: CrawlRow[];
export const CRAWL_SOURCE: string;
export function prepareCrawl(serviceUrl: string): Promise<Places>;
export function crawl(
  evaluate: (expression: string) => Promise<any>,
  places: Places,
  opts?: { routes?: CrawlRow[]; timeoutMs?: number },
): Promise<CrawlResult[]>;
export function findingLines(results: CrawlResult[]): string[];
export function crawlTable(engine: string, results: CrawlResult[]): string;
export function crawlControl(evaluate: (expression: string) => Promise<any>): Promise<string[]>;
export function crawlSummary(engine: string, results: CrawlResult[], ms: number): string;
