// The conversations feature as other features see it.
export { conversationKeys } from './queryKeys';
export { conversationCalls } from './conversationApi';
export { registerConversations } from './register';
