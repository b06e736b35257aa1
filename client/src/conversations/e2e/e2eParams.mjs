// The fixed inputs of the message-key derivation. Every client that is to read another's messages holds the same
// two values: changing either makes every stored encrypted message unreadable. Plain JavaScript so that the
// desktop scenarios (Node, no TypeScript) import these very values.

/** HKDF salt, 32 bytes, hex. */
export const HKDF_SALT_HEX = '990a6d6a416624a74c71dbf3bd12cc49eae89f2b3d060877d9015cb0e6ef8f06';

/** HKDF info label, ASCII. */
export const HKDF_INFO = 'quillnest-dm-e2e-v1';

/** IndexedDB database, version and object store of the key store. */
export const KEY_DB = 'quillnest_e2e';
export const KEY_DB_VERSION = 1;
export const KEY_STORE = 'keys';

export const IV_BYTES = 12;
