import { KEY_DB, KEY_DB_VERSION, KEY_STORE } from './e2eParams.mjs';

/** The installation's key store: key objects and remembered partner keys, by name. */
export interface KeyStore {
  get<T>(name: string): Promise<T | undefined>;
  /** Stores under `name` unless something is there already; answers what the store then holds. */
  putIfAbsent<T>(name: string, value: T): Promise<T>;
  put(name: string, value: unknown): Promise<void>;
}

// IndexedDB outlives sign-outs, so everything is filed under the signed-in user.
export const myKeyPairName = (userId: string) => `my_keypair:${userId}`;
export const partnerKeyName = (userId: string, partnerId: string) => `partner_key:${userId}:${partnerId}`;
/** the partner key the user compared with the partner, by its fingerprint; null once taken back */
export const verifiedKeyName = (userId: string, partnerId: string) => `verified_key:${userId}:${partnerId}`;

const done = <T>(req: IDBRequest<T>) =>
  new Promise<T>((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error ?? new Error('IndexedDB request failed'));
  });

let opened: Promise<IDBDatabase> | null = null;

function database(): Promise<IDBDatabase> {
  if (!opened) {
    if (typeof indexedDB === 'undefined') return Promise.reject(new Error('IndexedDB is not available here'));
    const req = indexedDB.open(KEY_DB, KEY_DB_VERSION);
    req.onupgradeneeded = () => {
      if (!req.result.objectStoreNames.contains(KEY_STORE)) req.result.createObjectStore(KEY_STORE);
    };
    opened = done(req).then((db) => {
      // another tab upgrading later: let it, and open again next time
      db.onversionchange = () => {
        db.close();
        opened = null;
      };
      return db;
    });
    opened.catch(() => (opened = null));
  }
  return opened;
}

async function store(mode: IDBTransactionMode) {
  return (await database()).transaction(KEY_STORE, mode).objectStore(KEY_STORE);
}

export const indexedDbKeyStore: KeyStore = {
  get: async <T>(name: string) => (await done((await store('readonly')).get(name))) as T | undefined,
  put: async (name, value) => {
    await done((await store('readwrite')).put(value, name));
  },
  // `add` refuses an existing name, so two tabs creating a first pair at once keep one of them.
  putIfAbsent: async <T>(name: string, value: T) => {
    try {
      await done((await store('readwrite')).add(value, name));
      return value;
    } catch (err) {
      const held = await indexedDbKeyStore.get<T>(name);
      if (held === undefined) throw err;
      return held;
    }
  },
};

/** For tests: the same contract in memory. */
export function memoryKeyStore(): KeyStore & { entries: Map<string, unknown> } {
  const entries = new Map<string, unknown>();
  return {
    entries,
    get: async <T>(name: string) => entries.get(name) as T | undefined,
    put: async (name, value) => void entries.set(name, value),
    putIfAbsent: async <T>(name: string, value: T) => {
      if (!entries.has(name)) entries.set(name, value);
      return entries.get(name) as T;
    },
  };
}
