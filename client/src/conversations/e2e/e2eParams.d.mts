export const HKDF_SALT_HEX: string;
export const HKDF_INFO: string;
export const KEY_DB: string;
export const KEY_DB_VERSION: number;
export const KEY_STORE: string;
export const IV_BYTES: number;
