/** A refusal in the service's convention: a status and a French text for the user (`error`), plus any extra fields. */
export class ApiError extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly extra: Record<string, unknown> = {},
  ) {
    super(message);
  }
}

export const fail = (status: number, message: string, extra?: Record<string, unknown>) => new ApiError(status, message, extra);
