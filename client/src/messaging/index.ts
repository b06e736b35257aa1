// The messaging feature as other features see it.
export { messageKeys, dialogKeys } from './queryKeys';
export type { UserCard } from './dialogs/dialogApi';
export { useUserSettings, userSettingsQuery, firstPageQuery, mentionsQuery } from './queries';
export { useDraftsStore } from './draftsStore';
export { useMessageStore, type Message, type Attachment } from './messageStore';
export { insertMention } from './mention';
export { registerMessaging } from './register';
export type { ReplyTarget, OutgoingFile } from './composer/MessageInput';
export { uploadAttachments } from './upload';
export { shortTime, withDefaults } from './list/timeLabels';
export { applyFormat, type FormatName } from './composer/formatting';
export { withReactionAdded, withReactionRemoved } from './messageStore';
export { firstUnreadId } from './list/listModel';
export { dayLabel, shortDate } from './list/timeLabels';
