import toast from 'react-hot-toast';
import client, { errorText } from '../core/session/client';

export const PROGRESS_THRESHOLD = 524_288;
export const UPLOAD_FAILED = "Échec de l'envoi du fichier";

let running = 0;

function guardLeave(e: BeforeUnloadEvent) {
  e.preventDefault();
  // older engines still need returnValue set to show the question
  e.returnValue = '';
}

function uploadStarted() {
  running += 1;
  if (running === 1) window.addEventListener('beforeunload', guardLeave);
}

function uploadEnded() {
  running = Math.max(0, running - 1);
  if (running === 0) window.removeEventListener('beforeunload', guardLeave);
}

/** Uploads running in this page; while above 0 leaving the page asks first. */
export function runningUploads(): number {
  return running;
}

export function progressPercent(sent: number, total: number): number {
  if (total <= 0) return 100;
  return Math.min(100, Math.round((sent / total) * 100));
}

export const progressText = (percent: number) => `Envoi du fichier… ${percent}%`;

/** POSTs a multipart form; from 512 KiB on, a toast follows the progress. Failures are toasted and re-thrown. */
export async function uploadFile<T = unknown>(path: string, form: FormData, totalBytes: number): Promise<T> {
  uploadStarted();
  const withProgress = totalBytes >= PROGRESS_THRESHOLD;
  const toastId = withProgress ? toast.loading(progressText(0)) : undefined;
  try {
    const { data } = await client.post<T>(path, form, {
      // big files on slow links must not hit the default time-out
      timeout: 0,
      onUploadProgress: withProgress
        ? (e) => toast.loading(progressText(progressPercent(e.loaded, e.total ?? totalBytes)), { id: toastId })
        : undefined,
    });
    if (toastId) toast.success('Fichier envoyé', { id: toastId });
    return data;
  } catch (err) {
    toast.error(errorText(err, UPLOAD_FAILED), toastId ? { id: toastId } : undefined);
    throw err;
  } finally {
    uploadEnded();
  }
}

/** The composer's files as one multipart form (`files` parts, each followed by its `ttl_hours` when it expires), uploaded. */
export function uploadAttachments(path: string, files: readonly { file: File; ttlHours: number | null }[]): Promise<unknown> {
  const form = new FormData();
  let total = 0;
  for (const f of files) {
    form.append('files', f.file);
    if (f.ttlHours != null) form.append('ttl_hours', String(f.ttlHours));
    total += f.file.size;
  }
  return uploadFile(path, form, total);
}
