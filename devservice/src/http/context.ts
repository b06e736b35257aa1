import type { Gateway } from '../gateway.js';
import type { State } from '../domain/state.js';
import type { Options } from '../options.js';

/** Route modules read `ctx.state` on every request, so a reset swaps the whole state at once. */
export interface Ctx {
  state: State;
  options: Options;
  /** live connections; set once the app is built */
  gateway?: Gateway;
}
