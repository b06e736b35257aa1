export interface Contact {
  email?: string;
  username?: string;
}

export const MAX_CONTACTS = 50;
/** 50 lines never need more; a huge file is not read whole. */
export const MAX_READ_BYTES = 1024 * 1024;

const NAME_CELLS = new Set(['username', 'user', 'pseudo', 'name']);

function cells(line: string): string[] {
  return line.split(/[,;]/).map((c) => c.trim().replace(/^"/, '').replace(/"$/, '').trim());
}

/** Contacts of a CSV or plain list: with a header naming the columns, or one value per line. */
export function parseContacts(text: string): Contact[] {
  const lines = text.split(/\r?\n/).filter((l) => l.trim() !== '');
  if (lines.length === 0) return [];
  const head = cells(lines[0]!).map((c) => c.toLowerCase());
  const emailCol = head.indexOf('email');
  const nameCol = head.findIndex((c) => NAME_CELLS.has(c));
  const hasHeader = emailCol >= 0 || nameCol >= 0;
  const data = (hasHeader ? lines.slice(1) : lines).slice(0, MAX_CONTACTS);
  const out: Contact[] = [];
  for (const line of data) {
    const row = cells(line);
    const c: Contact = {};
    if (hasHeader) {
      if (emailCol >= 0 && row[emailCol]) c.email = row[emailCol];
      if (nameCol >= 0 && row[nameCol]) c.username = row[nameCol];
    } else if (row[0]) {
      if (row[0].includes('@')) c.email = row[0];
      else c.username = row[0];
    }
    if (c.email || c.username) out.push(c);
  }
  return out;
}

/** The first MiB of a file as UTF-8 text (a multi-byte character cut at the end becomes U+FFFD). */
export async function readContactsFile(file: Blob): Promise<string> {
  const head = file.size > MAX_READ_BYTES ? file.slice(0, MAX_READ_BYTES) : file;
  return new TextDecoder('utf-8').decode(await blobBytes(head));
}

function blobBytes(blob: Blob): Promise<ArrayBuffer> {
  if (typeof blob.arrayBuffer === 'function') return blob.arrayBuffer();
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.onerror = () => reject(reader.error ?? new Error('lecture impossible'));
    reader.readAsArrayBuffer(blob);
  });
}

export function isContactsFile(file: File): boolean {
  const name = file.name.toLowerCase();
  return file.type === 'text/csv' || file.type === 'text/plain' || name.endsWith('.csv') || name.endsWith('.txt');
}
