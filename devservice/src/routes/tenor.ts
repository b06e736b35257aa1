import type { FastifyInstance, FastifyReply, FastifyRequest } from 'fastify';
import { tinyGif } from '../domain/tinyGif.js';
import { query } from '../http/request.js';

/** The stand-in's catalogue: nine subjects, five pictures each. */
const SUBJECTS = ['chat', 'chien', 'fête', 'bravo', 'café', 'danse', 'pluie', 'rire', 'merci'];
const COLOURS = [0xe74c3c, 0xe67e22, 0xf1c40f, 0x2ecc71, 0x1abc9c, 0x3498db, 0x9b59b6, 0x34495e, 0x95a5a6];
export const TENOR_ITEMS = SUBJECTS.flatMap((subject, i) =>
  [1, 2, 3, 4, 5].map((n) => ({ id: `qn${i * 5 + n}`, title: `${subject} ${n}`, colour: COLOURS[i]! + n * 0x050505 })),
);
const DEFAULT_LIMIT = 20;
const MAX_LIMIT = 50;

const fold = (t: string) => t.normalize('NFD').replace(/\p{M}+/gu, '').toLowerCase();

/**
 * A stand-in for the Tenor GIF API (v2 featured and search), mounted only with the control API, so tests can
 * route the page's Tenor calls here. Same parameters and answer shape; `key` is required as Tenor requires it.
 */
export function tenorRoutes(app: FastifyInstance) {
  const answer = (req: FastifyRequest, reply: FastifyReply, q: string | null) => {
    reply.header('access-control-allow-origin', '*');
    const qs = query(req);
    if (!qs.key) return reply.status(400).send({ error: { code: 400, message: 'API key not valid. Please pass a valid API key.', status: 'INVALID_ARGUMENT' } });
    const limit = Math.min(Math.max(Number.parseInt(qs.limit ?? '', 10) || DEFAULT_LIMIT, 1), MAX_LIMIT);
    const pos = Math.max(Number.parseInt(qs.pos ?? '', 10) || 0, 0);
    const found = q === null ? TENOR_ITEMS : TENOR_ITEMS.filter((it) => fold(it.title).includes(fold(q)));
    const page = found.slice(pos, pos + limit);
    const base = `${req.protocol}://${req.headers.host ?? 'localhost'}/tenor/media`;
    const media = (id: string, kind: string, size: number) => ({ url: `${base}/${id}/${kind}.gif`, dims: [size, size], duration: 0, size: 43 });
    return {
      results: page.map((it) => ({
        id: it.id,
        title: it.title,
        content_description: it.title,
        created: 1_700_000_000,
        itemurl: `${base}/${it.id}`,
        url: `${base}/${it.id}`,
        tags: [it.title.split(' ')[0]],
        media_formats: { gif: media(it.id, 'gif', 498), tinygif: media(it.id, 'tinygif', 220), nanogif: media(it.id, 'nanogif', 90) },
      })),
      next: pos + limit < found.length ? String(pos + limit) : '',
    };
  };

  app.get('/tenor/v2/featured', async (req, reply) => answer(req, reply, null));
  app.get('/tenor/v2/search', async (req, reply) => answer(req, reply, typeof query(req).q === 'string' ? query(req).q!.trim() : ''));
  app.get('/tenor/media/:id/:kind', async (req, reply) => {
    const { id, kind } = req.params as { id: string; kind: string };
    const item = TENOR_ITEMS.find((it) => it.id === id);
    if (!item || !/^(gif|tinygif|nanogif)\.gif$/.test(kind)) return reply.status(404).send({ error: 'Introuvable' });
    return reply
      .header('content-type', 'image/gif')
      .header('access-control-allow-origin', '*')
      .header('cache-control', 'public, max-age=86400')
      .send(tinyGif(item.colour));
  });
}
