// What each user keeps beside the settings object: key bindings, e-mail preferences, connected accounts.

export interface ConnectedAccount {
  platform: string;
  platform_username: string;
  platform_url: string | null;
  verified: boolean;
  created_at: string;
}

/** Per-user preferences kept beside the settings object. */
export interface Account {
  /** user id -> action -> key combination */
  keybindings: Map<string, Map<string, string>>;
  emailPrefs: Map<string, { dm_unread_notify: boolean }>;
  /** user id -> platform -> account */
  connected: Map<string, Map<string, ConnectedAccount>>;
}

export const createAccount = (): Account => ({ keybindings: new Map(), emailPrefs: new Map(), connected: new Map() });
