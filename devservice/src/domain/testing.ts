// What the control API sets and reads: injected faults and the log of recent calls.

export interface Fault {
  method: string;
  path: string;
  status: number;
  error?: string;
  delay_ms: number;
  /** how many more requests it applies to; Infinity while unset */
  remaining: number;
}

export interface RequestRecord {
  method: string;
  path: string;
  status: number;
  auth: 'bearer' | 'cookie' | 'none';
}

export interface Testing {
  faults: Fault[];
  requests: RequestRecord[];
}

export function createTesting(): Testing {
  return { faults: [], requests: [] };
}

const REQUEST_LOG_LIMIT = 500;

export function logRequest(testing: Testing, record: RequestRecord) {
  testing.requests.push(record);
  if (testing.requests.length > REQUEST_LOG_LIMIT) testing.requests.splice(0, testing.requests.length - REQUEST_LOG_LIMIT);
}

/** The fault that answers this call instead of the service, if one is armed; it counts as used. */
export function takeFault(testing: Testing, method: string, path: string): Fault | undefined {
  const fault = testing.faults.find((f) => f.remaining > 0 && f.path === path && (f.method === '*' || f.method === method));
  if (fault) fault.remaining -= 1;
  return fault;
}
