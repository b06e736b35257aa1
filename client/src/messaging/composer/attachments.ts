import { MAX_FILE_BYTES, SHRINK_FROM_BYTES, SHRINK_MAX_SIDE, SHRINK_QUALITY } from './limits';

export interface PendingAttachment {
  file: File;
  /** lifetime in hours; videos start at 24 */
  ttlHours: number | null;
  /** object URL of an image or video thumbnail */
  preview: string | null;
}

export function scaledSize(width: number, height: number, maxSide = SHRINK_MAX_SIDE): { width: number; height: number } {
  const scale = Math.min(1, maxSide / Math.max(width, height, 1));
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

export const shouldShrink = (file: File) => file.type === 'image/jpeg' && file.size >= SHRINK_FROM_BYTES;

async function encodeJpeg(bitmap: ImageBitmap, width: number, height: number): Promise<Blob | null> {
  if (typeof OffscreenCanvas !== 'undefined') {
    const canvas = new OffscreenCanvas(width, height);
    const g = canvas.getContext('2d');
    if (!g) return null;
    g.drawImage(bitmap, 0, 0, width, height);
    return canvas.convertToBlob({ type: 'image/jpeg', quality: SHRINK_QUALITY });
  }
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const g = canvas.getContext('2d');
  if (!g) return null;
  g.drawImage(bitmap, 0, 0, width, height);
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/jpeg', SHRINK_QUALITY));
}

/** Large JPEG photos are re-encoded smaller; any failure, or a bigger result, keeps the input. */
export async function shrinkPhoto(file: File): Promise<File> {
  if (!shouldShrink(file) || typeof createImageBitmap !== 'function') return file;
  try {
    const bitmap = await createImageBitmap(file, { imageOrientation: 'from-image' });
    try {
      const { width, height } = scaledSize(bitmap.width, bitmap.height);
      const blob = await encodeJpeg(bitmap, width, height);
      if (!blob || blob.size >= file.size) return file;
      return new File([blob], file.name, { type: 'image/jpeg', lastModified: file.lastModified });
    } finally {
      bitmap.close();
    }
  } catch {
    return file;
  }
}

export interface Batch {
  accepted: File[];
  refused: string[];
  /** bytes saved by shrinking */
  saving: number;
}

export async function prepareBatch(files: readonly File[], shrink: (f: File) => Promise<File> = shrinkPhoto): Promise<Batch> {
  const refused = files.filter((f) => f.size > MAX_FILE_BYTES).map((f) => f.name);
  const kept = files.filter((f) => f.size <= MAX_FILE_BYTES);
  const accepted = await Promise.all(kept.map(shrink));
  const saving = kept.reduce((sum, f, i) => sum + (f.size - accepted[i]!.size), 0);
  return { accepted, refused, saving };
}

const hasPreview = (f: File) => f.type.startsWith('image/') || f.type.startsWith('video/');

export function toPending(file: File): PendingAttachment {
  return {
    file,
    ttlHours: file.type.startsWith('video/') ? 24 : null,
    preview: hasPreview(file) && typeof URL.createObjectURL === 'function' ? URL.createObjectURL(file) : null,
  };
}

export function releasePreviews(list: readonly PendingAttachment[]): void {
  for (const p of list) if (p.preview) URL.revokeObjectURL(p.preview);
}

/** Files carried by a paste or drop; a paste of plain text has none. */
export function filesOf(data: DataTransfer | null): File[] {
  if (!data) return [];
  const out: File[] = [];
  if (data.items && data.items.length) {
    for (const item of Array.from(data.items)) {
      if (item.kind !== 'file') continue;
      const f = item.getAsFile();
      if (f) out.push(f);
    }
    return out;
  }
  return Array.from(data.files ?? []);
}
