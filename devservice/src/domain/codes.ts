/** One-time codes: e-mail verification codes waiting to be entered. */
export interface Codes {
  /** e-mail -> pending verification code */
  verifications: Map<string, { code: string; user_id: string }>;
}

export function createCodes(): Codes {
  return { verifications: new Map() };
}

/** Accepts the pending code of this address once; answers the user id it verifies. */
export function takeVerification(codes: Codes, email: string, code: string): string | undefined {
  const pending = codes.verifications.get(email);
  if (!pending || !/^\d{4}$/.test(code) || pending.code !== code) return undefined;
  codes.verifications.delete(email);
  return pending.user_id;
}
