import { hashPassword } from './passwords.js';
import { addUser, createState, type State } from './state.js';

/** Shared by `make run` and the tests; the README lists them. */
export const DEMO_PASSWORD = 'quillnest-demo';
export const CAROL_TOTP_SECRET = 'JBSWY3DPEHPK3PXP';
export const CAROL_BACKUP_CODE = 'a1b2-c3d4';

let demoHash: string | undefined;

export function seedDemo(state: State): State {
  demoHash ??= hashPassword(DEMO_PASSWORD);
  const password_hash = demoHash;
  addUser(state, { id: '1', username: 'alice', email: 'alice@quillnest.test', password: DEMO_PASSWORD, password_hash });
  addUser(state, { id: '2', username: 'bob', email: 'bob@quillnest.test', password: DEMO_PASSWORD, password_hash });
  addUser(state, {
    id: '3',
    username: 'carol',
    email: 'carol@quillnest.test',
    password: DEMO_PASSWORD,
    password_hash,
    totp_secret: CAROL_TOTP_SECRET,
    backup_codes: [CAROL_BACKUP_CODE],
  });
  state.settings.set('1', { interface_density: 'normal' });
  return state;
}

export function demoState(): State {
  return seedDemo(createState());
}
