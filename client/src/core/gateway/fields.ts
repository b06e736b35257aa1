// Gateway payloads are untyped JSON from the network: fields are read through these, never cast.

/** An id or a name: a non-empty string, or a number as text; anything else is absent. */
export function textField(v: unknown): string | undefined {
  if (typeof v === 'string') return v === '' ? undefined : v;
  return typeof v === 'number' ? String(v) : undefined;
}

/** A nested object, or absent. */
export function recordField(v: unknown): Record<string, unknown> | undefined {
  return v && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : undefined;
}
