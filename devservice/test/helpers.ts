import { afterEach } from 'vitest';
import type { FastifyInstance } from 'fastify';
import { onDelivery, type Delivery } from '../src/domain/events.js';
import { buildApp } from '../src/app.js';
import type { Options } from '../src/options.js';

const open: FastifyInstance[] = [];
let stopRecording: (() => void) | undefined;
afterEach(async () => {
  stopRecording?.();
  stopRecording = undefined;
  await Promise.all(open.splice(0).map((a) => a.close()));
});

/** Everything the service delivers to gateway subscribers until the test ends. */
export function recordEvents() {
  const seen: Delivery[] = [];
  stopRecording?.();
  stopRecording = onDelivery((d) => seen.push(d));
  return seen;
}

type Method = 'GET' | 'POST' | 'PUT' | 'DELETE' | 'PATCH';

export async function service(options: Partial<Options> = {}) {
  const built = await buildApp({ control: true, ...options });
  open.push(built.app);
  const { app } = built;
  const call = async (method: Method, url: string, init: { body?: unknown; token?: string; cookies?: Record<string, string>; headers?: Record<string, string> } = {}) => {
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
export const BOB = { email: 'bob@quillnest.test', password: 'quillnest-demo' };
export const DAVE = { username: 'dave', email: 'dave@quillnest.test', password: 'quillnest-demo' };

export type Call = (method: Method, url: string, body?: unknown) => Promise<{ status: number; json: any }>;

/** alice owns the demo server, bob is a moderator; dave signs up outside it. */
export async function signedInTrio() {
  const s = await service();
  await s.call('POST', '/__test/seed/users', { body: { users: [DAVE] } });
  const token = async (creds: { email: string; password: string }) => (await s.call('POST', '/api/auth/login', { body: creds })).json.access_token as string;
  const as =
    (tok: string): Call =>
    (method, url, body) =>
      s.app
        .inject({ method, url: `/api${url}`, payload: body as object | undefined, headers: { authorization: `Bearer ${tok}` } })
        .then((r) => ({ status: r.statusCode, json: r.body ? r.json() : null }));
  const tokens = { alice: await token(ALICE), bob: await token(BOB), dave: await token(DAVE) };
  const daveId = [...s.ctx.state.users.byId.values()].find((u) => u.username === 'dave')!.id;
  return { ...s, tokens, daveId, alice: as(tokens.alice), bob: as(tokens.bob), dave: as(tokens.dave) };
}

/** Gives dave (see `withMember`) a fresh role of Quillnest Café holding these bits; alice, the owner, does it. */
export async function grantDave(s: Awaited<ReturnType<typeof signedInTrio>>, bits: number) {
  const role = (await s.alice('POST', '/servers/1/roles', { name: `r${bits}` })).json;
  const set = await s.alice('PATCH', `/servers/1/roles/${role.id}`, { permissions: bits });
  const given = await s.alice('PUT', `/servers/1/members/${s.daveId}/roles/${role.id}`);
  if (set.status !== 200 || given.status !== 204) throw new Error(`could not grant ${bits}: ${set.status}, ${given.status}`);
  return role;
}

/** The three signed in, with dave joined to Quillnest Café as a member without roles. */
export async function withMember() {
  const s = await signedInTrio();
  const joined = await s.dave('POST', '/servers/join/quillnest-cafe');
  if (joined.status !== 200) throw new Error(`dave could not join: ${joined.status}`);
  return s;
}

export type FormPart = { name: string; value: string } | { name: string; filename: string; type?: string; data: Buffer };

/** A multipart/form-data body and its content type, for `app.inject`. */
export function multipart(parts: FormPart[]) {
  const boundary = '----qntest';
  const chunks: Buffer[] = [];
  for (const p of parts) {
    const head =
      'filename' in p
        ? `--${boundary}\r\nContent-Disposition: form-data; name="${p.name}"; filename="${p.filename}"\r\nContent-Type: ${p.type ?? 'application/octet-stream'}\r\n\r\n`
        : `--${boundary}\r\nContent-Disposition: form-data; name="${p.name}"\r\n\r\n`;
    chunks.push(Buffer.from(head), 'filename' in p ? p.data : Buffer.from(p.value), Buffer.from('\r\n'));
  }
  chunks.push(Buffer.from(`--${boundary}--\r\n`));
  return { payload: Buffer.concat(chunks), headers: { 'content-type': `multipart/form-data; boundary=${boundary}` } };
}
