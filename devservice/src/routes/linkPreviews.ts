import type { FastifyInstance } from 'fastify';
import { fail } from '../domain/errors.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { query } from '../http/request.js';

const MAX_URL = 2048;

/** Previews answered from a fixed table: the service never fetches pages on a user's behalf here. */
export const LINK_PREVIEWS: Record<string, { title: string; description: string; image: string | null; site_name: string }> = {
  'https://developer.mozilla.org/fr/docs/Web/JavaScript': {
    title: 'JavaScript | MDN',
    description: 'JavaScript (JS) est un langage de programmation léger, interprété ou compilé à la volée.',
    image: null,
    site_name: 'MDN Web Docs',
  },
  'https://react.dev/learn': {
    title: 'Quick Start – React',
    description: 'Welcome to the React documentation! This page will give you an introduction to 80% of the React concepts.',
    image: null,
    site_name: 'React',
  },
  'https://fr.wikipedia.org/wiki/Croissant': {
    title: 'Croissant — Wikipédia',
    description: 'Le croissant est une viennoiserie à base de pâte levée feuilletée, spécifique à la pâtisserie française.',
    image: null,
    site_name: 'Wikipédia',
  },
};

export function linkPreviewRoutes(app: FastifyInstance, ctx: Ctx) {
  app.get('/og', async (req) => {
    currentUser(ctx, req);
    const raw = query(req).url ?? '';
    let url: URL;
    try {
      url = new URL(raw);
    } catch {
      throw fail(400, 'Adresse invalide');
    }
    if (raw.length > MAX_URL || (url.protocol !== 'http:' && url.protocol !== 'https:')) throw fail(400, 'Adresse invalide');
    const known = LINK_PREVIEWS[url.href] ?? LINK_PREVIEWS[raw];
    return known ? { url: url.href, ...known } : { url: url.href, title: null, description: null, image: null, site_name: url.hostname };
  });
}
