import type { FastifyRequest } from 'fastify';

export type Body = Record<string, unknown>;

/** The JSON body as an object; anything else reads as empty, so field checks answer 400 rather than throw. */
export const bodyOf = (req: FastifyRequest): Body => {
  const b = req.body;
  return b && typeof b === 'object' && !Array.isArray(b) ? (b as Body) : {};
};
export const params = (req: FastifyRequest) => req.params as Record<string, string>;
export const query = (req: FastifyRequest) => req.query as Record<string, string | undefined>;

/** A text field of an object, or undefined for anything else. */
export function str(body: unknown, key: string): string | undefined {
  if (!body || typeof body !== 'object') return undefined;
  const v = (body as Record<string, unknown>)[key];
  return typeof v === 'string' ? v : undefined;
}
