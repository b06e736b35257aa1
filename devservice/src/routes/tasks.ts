import type { FastifyInstance, FastifyRequest } from 'fastify';
import { channelAudience, visibleChannel } from '../domain/access.js';
import type { ChannelRec } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { publish } from '../domain/events.js';
import { MAX_TASK_DESCRIPTION, MAX_TASK_TITLE, TASK_PRIORITIES, TASK_STATUSES, type TaskPriority, type TaskRec, type TaskStatus } from '../domain/tasks.js';
import type { State } from '../domain/state.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params } from '../http/request.js';

const BOARDED = new Set(['text', 'announcement']);

export function taskView(state: State, t: TaskRec) {
  const assignee = t.assignee_id ? state.users.byId.get(t.assignee_id) : undefined;
  return {
    id: t.id,
    channel_id: t.channel_id,
    title: t.title,
    description: t.description,
    priority: t.priority,
    status: t.status,
    due_date: t.due_date,
    assignee_id: t.assignee_id,
    assignee_username: assignee?.username ?? null,
    assignee_avatar: assignee?.avatar ?? null,
    created_at: t.created_at,
  };
}

/** The task board of each text channel; new tasks start in `todo`. */
export function taskRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const board = (req: FastifyRequest, userId: string): ChannelRec => {
    const ch = visibleChannel(st(), params(req).cid!, userId);
    if (!BOARDED.has(ch.type)) throw fail(400, "Ce canal n'a pas de tâches");
    return ch;
  };
  const list = (ch: ChannelRec) => {
    let l = st().tasks.get(ch.id);
    if (!l) st().tasks.set(ch.id, (l = []));
    return l;
  };
  const taskOf = (req: FastifyRequest, userId: string) => {
    const ch = board(req, userId);
    const t = list(ch).find((x) => x.id === params(req).tid);
    if (!t) throw fail(404, 'Tâche introuvable');
    return { ch, t };
  };
  const tell = (ch: ChannelRec, type: string, t: TaskRec) =>
    publish(channelAudience(st(), ch), { type, channel_id: ch.id, server_id: ch.server_id, task_id: t.id, task: taskView(st(), t) });

  const readFields = (body: Record<string, unknown>, creating: boolean) => {
    const out: Partial<TaskRec> = {};
    if (creating || body.title !== undefined) {
      const title = typeof body.title === 'string' ? body.title.trim() : '';
      if (!title) throw fail(400, 'Titre requis');
      if (title.length > MAX_TASK_TITLE) throw fail(400, `Titre trop long (${MAX_TASK_TITLE} caractères maximum)`);
      out.title = title;
    }
    if (body.description !== undefined && body.description !== null) {
      if (typeof body.description !== 'string') throw fail(400, 'Description invalide');
      if (body.description.length > MAX_TASK_DESCRIPTION) throw fail(400, `Description trop longue (${MAX_TASK_DESCRIPTION} caractères maximum)`);
      out.description = body.description.trim() || null;
    }
    if (body.priority !== undefined) {
      if (!TASK_PRIORITIES.includes(body.priority as TaskPriority)) throw fail(400, 'Priorité invalide');
      out.priority = body.priority as TaskPriority;
    }
    if (!creating && body.status !== undefined) {
      if (!TASK_STATUSES.includes(body.status as TaskStatus)) throw fail(400, 'Statut invalide');
      out.status = body.status as TaskStatus;
    }
    if (body.due_date !== undefined) {
      const at = typeof body.due_date === 'string' ? Date.parse(body.due_date) : NaN;
      if (body.due_date !== null && !Number.isFinite(at)) throw fail(400, 'Date invalide');
      out.due_date = body.due_date === null ? null : new Date(at).toISOString();
    }
    if (body.assignee_id !== undefined) {
      if (body.assignee_id !== null && !st().users.byId.has(String(body.assignee_id))) throw fail(400, 'Membre introuvable');
      out.assignee_id = body.assignee_id === null ? null : String(body.assignee_id);
    }
    return out;
  };

  app.get('/channels/:cid/tasks', async (req) => {
    const user = currentUser(ctx, req);
    return list(board(req, user.id)).map((t) => taskView(st(), t));
  });

  app.post('/channels/:cid/tasks', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = board(req, user.id);
    const fields = readFields(bodyOf(req), true);
    const t: TaskRec = {
      id: st().ids.next(),
      channel_id: ch.id,
      title: fields.title!,
      description: fields.description ?? null,
      priority: fields.priority ?? 'medium',
      status: 'todo',
      due_date: fields.due_date ?? null,
      assignee_id: fields.assignee_id ?? null,
      creator_id: user.id,
      created_at: new Date().toISOString(),
    };
    list(ch).push(t);
    tell(ch, 'TASK_CREATE', t);
    return reply.status(201).send(taskView(st(), t));
  });

  app.put('/channels/:cid/tasks/:tid', async (req) => {
    const user = currentUser(ctx, req);
    const { ch, t } = taskOf(req, user.id);
    const fields = readFields(bodyOf(req), false);
    if (Object.keys(fields).length === 0) throw fail(400, 'Rien à modifier');
    Object.assign(t, fields);
    tell(ch, 'TASK_UPDATE', t);
    return taskView(st(), t);
  });

  app.delete('/channels/:cid/tasks/:tid', async (req) => {
    const user = currentUser(ctx, req);
    const { ch, t } = taskOf(req, user.id);
    const l = list(ch);
    l.splice(l.indexOf(t), 1);
    tell(ch, 'TASK_DELETE', t);
    return { ok: true };
  });
}
