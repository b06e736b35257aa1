// The servers feature as other features see it.
export { serverKeys } from './queryKeys';
export { fetchServer, fetchMembersDetailed, serverCalls, type DetailedMember } from './serverApi';
export { channelGates } from './permissions';
export type { Channel, ServerDetail } from './types';
export { registerServers } from './register';
export { iconOf } from './channelTypes';
export { fetchServers } from './serverApi';
export type { ChannelType, ServerSummary } from './types';
export { SERVER_CATEGORIES } from './serverCategories';
