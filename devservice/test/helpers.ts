import { afterEach } from 'vitest';
import type { FastifyInstance } from 'fastify';
import { buildApp } from '../src/app.js';
import type { Options } from '../src/context.js';

const open: FastifyInstance[] = [];
afterEach(async () => {
  await Promise.all(open.splice(0).map((a) => a.close()));
});

export async function service(options: Partial<Options> = {}) {
  const built = await buildApp({ control: true, ...options });
  open.push(built.app);
  const { app } = built;
  const call = async (method: 'GET' | 'POST' | 'PUT' | 'DELETE', url: string, init: { body?: unknown; token?: string; cookies?: Record<string, string>; headers?: Record<string, string> } = {}) => {
    const res = await app.inject({
      method,
      url,
      payload: init.body as object | undefined,
      cookies: init.cookies,
      headers: { ...(init.token ? { authorization: `Bearer ${init.token}` } : {}), ...init.headers },
    });
    let json: Record<string, unknown> = {};
    try {
      json = res.json();
    } catch {
      /* not JSON */
    }
    return { status: res.statusCode, json, res };
  };
  return { ...built, call };
}

export const ALICE = { email: 'alice@quillnest.test', password: 'quillnest-demo' };
export const CAROL = { email: 'carol@quillnest.test', password: 'quillnest-demo' };
