export type FaultMode = 'pass' | 'blackhole' | 'reset' | { delay: number };

export interface FaultProxy {
  port: number;
  url: string;
  setMode(mode: FaultMode): void;
  resetAll(): void;
  closeWebSockets(code: number): number;
  openWebSockets(): number;
  close(): Promise<void>;
}

export function startFaultProxy(target: { host?: string; port: number }): Promise<FaultProxy>;
