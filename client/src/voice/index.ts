// The voice feature as other features see it.
export { callKeys } from './queryKeys';
export { useDirectCallStore } from './directCallStore';
export { registerVoice } from './register';
