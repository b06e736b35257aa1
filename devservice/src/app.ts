import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import Fastify, { type FastifyInstance } from 'fastify';
import cookie from '@fastify/cookie';
import cors from '@fastify/cors';
import multipart from '@fastify/multipart';
import fastifyStatic from '@fastify/static';
import websocket from '@fastify/websocket';
import { demoState } from './demo.js';
import { ACCESS_COOKIE, ApiError, bearerOf, type Ctx, type Options } from './context.js';
import { authRoutes } from './routes/auth.js';
import { controlRoutes } from './routes/control.js';
import { gatewayRoutes } from './gateway.js';
import { userRoutes } from './routes/users.js';
import { serverRoutes } from './routes/servers.js';
import { channelAccess, messageRoutes, relayTyping } from './routes/messages.js';
import { messageActionRoutes } from './routes/messageActions.js';
import { notificationRoutes } from './routes/notifications.js';
import { MAX_UPLOAD_BYTES, composerRoutes, uploadRoutes } from './routes/composer.js';

export const DEFAULT_OPTIONS: Options = {
  accessTtl: 15 * 60,
  control: false,
  distDir: null,
  corsOrigins: ['quillnest://localhost', 'http://localhost:5173', 'http://127.0.0.1:5173'],
};

const REQUEST_LOG_LIMIT = 500;
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

export async function buildApp(partial: Partial<Options> = {}): Promise<{ app: FastifyInstance; ctx: Ctx }> {
  const options = { ...DEFAULT_OPTIONS, ...partial };
  const ctx: Ctx = { state: demoState(), options };
  const app = Fastify({ logger: false, bodyLimit: 8 * 1024 * 1024 });

  await app.register(cookie);
  await app.register(cors, { origin: options.corsOrigins, credentials: true, methods: ['GET', 'HEAD', 'POST', 'PUT', 'PATCH', 'DELETE'] });
  await app.register(multipart, { limits: { fileSize: MAX_UPLOAD_BYTES } });
  await app.register(websocket);

  app.setErrorHandler((err, _req, reply) => {
    if (err instanceof ApiError) return reply.status(err.status).send({ error: err.message, ...err.extra });
    const e = err as { statusCode?: number; code?: string };
    if (e.code === 'FST_ERR_CTP_INVALID_JSON_BODY' || e.code === 'FST_ERR_CTP_EMPTY_JSON_BODY' || e.statusCode === 400) {
      return reply.status(400).send({ error: 'Requête invalide' });
    }
    if (e.statusCode === 413) return reply.status(413).send({ error: 'Fichier trop volumineux' });
    app.log.error(err);
    return reply.status(500).send({ error: 'Erreur interne du serveur' });
  });

  await app.register(
    async (api) => {
      api.addHook('onRequest', async (req, reply) => {
        const path = req.url.replace(/^\/api/, '').split('?')[0] ?? '';
        const fault = ctx.state.faults.find((f) => f.remaining > 0 && f.path === path && (f.method === '*' || f.method === req.method));
        if (!fault) return;
        fault.remaining -= 1;
        if (fault.delay_ms) await sleep(fault.delay_ms);
        if (fault.status) return reply.status(fault.status).send({ error: fault.error ?? 'Erreur simulée' });
      });
      api.addHook('onResponse', async (req, reply) => {
        const requests = ctx.state.requests;
        requests.push({
          method: req.method,
          path: req.url.replace(/^\/api/, '').split('?')[0] ?? '',
          status: reply.statusCode,
          auth: bearerOf(req) ? 'bearer' : req.cookies[ACCESS_COOKIE] ? 'cookie' : 'none',
        });
        if (requests.length > REQUEST_LOG_LIMIT) requests.splice(0, requests.length - REQUEST_LOG_LIMIT);
      });
      authRoutes(api, ctx);
      userRoutes(api, ctx);
      serverRoutes(api, ctx);
      messageRoutes(api, ctx);
      messageActionRoutes(api, ctx);
      composerRoutes(api, ctx);
      notificationRoutes(api, ctx);
      api.all('/*', async (_req, reply) => reply.status(404).send({ error: 'Introuvable' }));
    },
    { prefix: '/api' },
  );

  uploadRoutes(app, ctx);
  ctx.gateway = gatewayRoutes(app, ctx);
  ctx.gateway.channelAccess = channelAccess;
  ctx.gateway.onTyping = (userId, channelId) => relayTyping(ctx, userId, channelId);
  if (options.control) controlRoutes(app, ctx);

  const dist = options.distDir ? resolve(options.distDir) : null;
  if (dist && existsSync(join(dist, 'index.html'))) {
    await app.register(fastifyStatic, { root: dist, wildcard: false, index: false });
    const indexHtml = () => readFile(join(dist, 'index.html'));
    app.get('/', async (_req, reply) => reply.type('text/html; charset=utf-8').send(await indexHtml()));
    app.get('/*', async (req, reply) => {
      const rel = req.url.split('?')[0] ?? '/';
      // A file name that is not in the bundle is a real 404; a route path gets the entry page.
      if (/\.[a-z0-9]+$/i.test(rel)) return reply.status(404).send({ error: 'Introuvable' });
      return reply.type('text/html; charset=utf-8').header('cache-control', 'no-cache').send(await indexHtml());
    });
  }

  return { app, ctx };
}
