import { useState, type DragEvent } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { AlertTriangle, Plus, Trash2, X } from 'lucide-react';
import { errorText } from '../../core/session/client';
import { sideCalls } from '../sideApi';
import { sideKeys } from '../sideKeys';
import { COLUMNS, PRIORITIES, dueLabel, dueTone, withStatus, type Task, type TaskPriority, type TaskStatus } from './taskModel';
import './tasks.css';
import { ServiceImage } from '../../core/session/ServiceImage';

export const MOVE_FAILED = 'Déplacement échoué — rollback';

/** Moves a task at once in the cache, sends the change, and puts the board back when it fails. */
export async function moveTask(
  qc: ReturnType<typeof useQueryClient>,
  channelId: string,
  task: Task,
  status: TaskStatus,
  send: (cid: string, tid: string, s: TaskStatus) => Promise<unknown> = sideCalls.moveTask,
  fail: (text: string) => void = (t) => toast.error(t),
): Promise<void> {
  if (task.status === status) return;
  const key = sideKeys.tasks(channelId);
  await qc.cancelQueries({ queryKey: key });
  const before = qc.getQueryData<Task[]>(key);
  if (before) qc.setQueryData<Task[]>(key, withStatus(before, task.id, status));
  try {
    await send(channelId, task.id, status);
  } catch {
    if (before) qc.setQueryData(key, before);
    fail(MOVE_FAILED);
  } finally {
    void qc.invalidateQueries({ queryKey: key });
  }
}

function NewTaskForm({ channelId, onDone }: { channelId: string; onDone: () => void }) {
  const qc = useQueryClient();
  const [title, setTitle] = useState('');
  const [description, setDescription] = useState('');
  const [priority, setPriority] = useState<TaskPriority>('medium');
  const [busy, setBusy] = useState(false);
  const submit = () => {
    if (!title.trim() || busy) return;
    setBusy(true);
    sideCalls
      .createTask(channelId, { title: title.trim(), ...(description.trim() ? { description: description.trim() } : {}), priority })
      .then(
        () => {
          toast.success('Tâche créée');
          void qc.invalidateQueries({ queryKey: sideKeys.tasks(channelId) });
          onDone();
        },
        (e) => toast.error(errorText(e, 'Erreur création')),
      )
      .finally(() => setBusy(false));
  };
  return (
    <form
      className="qn-task-form"
      onSubmit={(e) => {
        e.preventDefault();
        submit();
      }}
    >
      <input autoFocus placeholder="Titre de la tâche..." aria-label="Titre de la tâche" maxLength={200} value={title} onChange={(e) => setTitle(e.target.value)} />
      <textarea placeholder="Description (optionnelle)" aria-label="Description" maxLength={1000} value={description} onChange={(e) => setDescription(e.target.value)} />
      <select aria-label="Priorité" value={priority} onChange={(e) => setPriority(e.target.value as TaskPriority)}>
        {(Object.keys(PRIORITIES) as TaskPriority[]).map((p) => (
          <option key={p} value={p}>
            {PRIORITIES[p].label}
          </option>
        ))}
      </select>
      <div className="qn-task-form-actions">
        <button type="button" aria-label="Fermer" onClick={onDone}>
          <X size={14} aria-hidden="true" />
        </button>
        <button type="submit" disabled={!title.trim() || busy}>
          Ajouter
        </button>
      </div>
    </form>
  );
}

function TaskCard({ task, onDelete }: { task: Task; onDelete: () => void }) {
  const tone = dueTone(task.due_date);
  const pr = PRIORITIES[task.priority] ?? PRIORITIES.medium;
  return (
    <li
      className="qn-task-card"
      draggable
      aria-label={task.title}
      onDragStart={(e) => {
        e.dataTransfer.setData('text/x-qn-task', task.id);
        e.dataTransfer.effectAllowed = 'move';
      }}
    >
      <div className="qn-task-top">
        <strong>{task.title}</strong>
        <button type="button" aria-label="Supprimer la tâche" title="Supprimer la tâche" onClick={onDelete}>
          <Trash2 size={14} aria-hidden="true" />
        </button>
      </div>
      {task.description && <p className="qn-task-desc">{task.description}</p>}
      <div className="qn-task-meta">
        <span className={`qn-task-badge qn-tone-${pr.tone}`}>{pr.label}</span>
        {task.due_date && tone && (
          <span className={`qn-task-due qn-due-${tone}`}>
            {tone === 'past' && <AlertTriangle size={12} aria-label="En retard" />}
            {dueLabel(task.due_date)}
          </span>
        )}
        <span className="qn-task-assignee" title={task.assignee_username ?? 'Non assignée'}>
          {task.assignee_avatar ? (
            <ServiceImage src={task.assignee_avatar} alt="" />
          ) : task.assignee_username ? (
            ([...task.assignee_username][0] ?? '?').toUpperCase()
          ) : (
            <span className="qn-task-nobody" aria-hidden="true" />
          )}
        </span>
      </div>
    </li>
  );
}

/** The channel's task board: four columns, one creation form at a time, cards moved by drag and drop. */
export default function TaskBoard({ channelId }: { channelId: string }) {
  const qc = useQueryClient();
  const [formIn, setFormIn] = useState<TaskStatus | null>(null);
  const [over, setOver] = useState<TaskStatus | null>(null);
  const { data, isError } = useQuery({ queryKey: sideKeys.tasks(channelId), queryFn: () => sideCalls.tasks(channelId), retry: 1 });
  if (isError) return <p className="qn-task-error">Impossible de charger les tâches.</p>;
  const tasks = data ?? [];
  const remove = (t: Task) =>
    sideCalls.deleteTask(channelId, t.id).then(
      () => {
        toast.success('Tâche supprimée');
        void qc.invalidateQueries({ queryKey: sideKeys.tasks(channelId) });
      },
      (e) => toast.error(errorText(e, 'Erreur suppression')),
    );
  const drop = (status: TaskStatus) => (e: DragEvent) => {
    e.preventDefault();
    setOver(null);
    const id = e.dataTransfer.getData('text/x-qn-task');
    const task = tasks.find((t) => t.id === id);
    if (task) void moveTask(qc, channelId, task, status);
  };
  return (
    <div className="qn-task-board">
      {COLUMNS.map((c) => {
        const mine = tasks.filter((t) => t.status === c.status);
        return (
          <section
            key={c.status}
            className={over === c.status ? 'qn-task-col qn-task-over' : 'qn-task-col'}
            aria-label={c.label}
            onDragOver={(e) => {
              e.preventDefault();
              setOver(c.status);
            }}
            onDragLeave={() => setOver(null)}
            onDrop={drop(c.status)}
          >
            <header>
              <h3>{c.label}</h3>
              <span className="qn-task-count">{mine.length}</span>
              <button type="button" aria-label="Ajouter une tâche" title="Ajouter une tâche" onClick={() => setFormIn((f) => (f === c.status ? null : c.status))}>
                <Plus size={14} aria-hidden="true" />
              </button>
            </header>
            {formIn === c.status && <NewTaskForm channelId={channelId} onDone={() => setFormIn(null)} />}
            {mine.length === 0 ? (
              <p className="qn-task-empty">Aucune tâche</p>
            ) : (
              <ul>
                {mine.map((t) => (
                  <TaskCard key={t.id} task={t} onDelete={() => void remove(t)} />
                ))}
              </ul>
            )}
          </section>
        );
      })}
    </div>
  );
}
