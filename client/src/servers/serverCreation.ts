import { createCategory, createChannel, createServer } from './serverApi';
import type { ServerTemplate } from './types';

/**
 * Creates the server, then the template's categories and channels one after another.
 * A failed category or channel is skipped; only a failure of the server itself is thrown.
 */
export async function createServerFromTemplate(name: string, template: ServerTemplate | null): Promise<{ id: string }> {
  const server = await createServer(name);
  if (!template) return server;
  const idOf = new Map<string, string>();
  for (const cat of template.template_data.categories) {
    try {
      idOf.set(cat.id, (await createCategory(server.id, cat.name, cat.position)).id);
    } catch {
      /* skipped */
    }
  }
  for (const ch of template.template_data.channels) {
    try {
      await createChannel(server.id, {
        name: ch.name,
        type: ch.type,
        position: ch.position,
        category_id: ch.category_id ? (idOf.get(ch.category_id) ?? null) : null,
      });
    } catch {
      /* skipped */
    }
  }
  return server;
}
