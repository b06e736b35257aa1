import { createHash, randomBytes } from 'node:crypto';

export const sha256 = (text: string) => createHash('sha256').update(text).digest('hex');

/** 256 random bits, for secrets handed to a client (tokens, tickets). */
export const newToken = () => randomBytes(32).toString('base64url');

/** 128 random bits, for anything fetched by URL: knowing one gives no clue to another. */
export const unguessableId = () => randomBytes(16).toString('base64url');

/** Record ids: short, sequential, shared by every kind of record. */
export interface Ids {
  next(): string;
}

export function createIds(last = 1000): Ids {
  let n = last;
  return { next: () => String(++n) };
}
