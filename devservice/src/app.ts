import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import Fastify, { type FastifyInstance } from 'fastify';
import cookie from '@fastify/cookie';
import cors from '@fastify/cors';
import multipart from '@fastify/multipart';
import fastifyStatic from '@fastify/static';
import websocket from '@fastify/websocket';
import { demoState } from './domain/demo.js';
import { ApiError } from './domain/errors.js';
import { logRequest, takeFault } from './domain/testing.js';
import { gatewayRoutes } from './gateway.js';
import { credentialKind } from './http/authenticate.js';
import type { Ctx } from './http/context.js';
import { DEFAULT_OPTIONS, type Options } from './options.js';
import { authRoutes } from './routes/auth.js';
import { channelRoutes } from './routes/channels.js';
import { controlRoutes } from './routes/control.js';
import { dmRoutes } from './routes/dms.js';
import { e2eRoutes } from './routes/e2e.js';
import { forumMediaRoutes, forumRoutes } from './routes/forum.js';
import { friendRoutes } from './routes/friends.js';
import { groupRoutes } from './routes/groups.js';
import { linkPreviewRoutes } from './routes/linkPreviews.js';
import { messageActionRoutes } from './routes/messageActions.js';
import { messageRoutes } from './routes/messages.js';
import { moderationRoutes } from './routes/moderation.js';
import { serverEventRoutes } from './routes/serverEvents.js';
import { ticketRoutes } from './routes/tickets.js';
import { feedRoutes } from './routes/feeds.js';
import { statsRoutes } from './routes/stats.js';
import { notificationRoutes } from './routes/notifications.js';
import { pollRoutes } from './routes/polls.js';
import { scheduledRoutes } from './routes/scheduled.js';
import { searchRoutes } from './routes/search.js';
import { serverRoutes } from './routes/servers.js';
import { stickerRoutes } from './routes/stickers.js';
import { taskRoutes } from './routes/tasks.js';
import { tenorRoutes } from './routes/tenor.js';
import { threadRoutes } from './routes/threads.js';
import { MAX_UPLOAD_BYTES, attachmentRoutes, uploadRoutes } from './routes/uploads.js';
import { userRoutes } from './routes/users.js';
import { profileRoutes } from './routes/profile.js';
import { securityRoutes } from './routes/security.js';
import { accountRoutes } from './routes/account.js';
import { serverSettingsRoutes } from './routes/serverSettings.js';
import { roleRoutes } from './routes/roles.js';
import { voiceRoutes } from './routes/voice.js';
import { discoveryRoutes } from './routes/discovery.js';
import { activityRoutes } from './routes/activity.js';

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const apiPath = (url: string) => url.replace(/^\/api/, '').split('?')[0] ?? '';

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
    if (e.statusCode === 415) return reply.status(415).send({ error: 'Type de contenu non pris en charge' });
    app.log.error(err);
    return reply.status(500).send({ error: 'Erreur interne du serveur' });
  });

  await app.register(
    async (api) => {
      api.addHook('onRequest', async (req, reply) => {
        const fault = takeFault(ctx.state.testing, req.method, apiPath(req.url));
        if (!fault) return;
        if (fault.delay_ms) await sleep(fault.delay_ms);
        if (fault.status) return reply.status(fault.status).send({ error: fault.error ?? 'Erreur simulée' });
      });
      api.addHook('onResponse', async (req, reply) => {
        logRequest(ctx.state.testing, { method: req.method, path: apiPath(req.url), status: reply.statusCode, auth: credentialKind(req) });
      });
      authRoutes(api, ctx);
      userRoutes(api, ctx);
      profileRoutes(api, ctx);
      securityRoutes(api, ctx);
      accountRoutes(api, ctx);
      friendRoutes(api, ctx);
      dmRoutes(api, ctx);
      groupRoutes(api, ctx);
      e2eRoutes(api, ctx);
      serverRoutes(api, ctx);
      channelRoutes(api, ctx);
      messageRoutes(api, ctx);
      messageActionRoutes(api, ctx);
      scheduledRoutes(api, ctx);
      pollRoutes(api, ctx);
      attachmentRoutes(api, ctx);
      notificationRoutes(api, ctx);
      linkPreviewRoutes(api, ctx);
      searchRoutes(api, ctx);
      stickerRoutes(api, ctx);
      voiceRoutes(api, ctx);
      threadRoutes(api, ctx);
      forumRoutes(api, ctx);
      taskRoutes(api, ctx);
      serverSettingsRoutes(api, ctx);
      roleRoutes(api, ctx);
      moderationRoutes(api, ctx);
      serverEventRoutes(api, ctx);
      ticketRoutes(api, ctx);
      feedRoutes(api, ctx);
      statsRoutes(api, ctx);
      discoveryRoutes(api, ctx);
      activityRoutes(api, ctx);
      api.all('/*', async (_req, reply) => reply.status(404).send({ error: 'Introuvable' }));
    },
    { prefix: '/api' },
  );

  uploadRoutes(app, ctx);
  forumMediaRoutes(app, ctx);
  ctx.gateway = gatewayRoutes(app, () => ctx.state);
  if (options.control) {
    await controlRoutes(app, ctx);
    tenorRoutes(app);
  }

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
