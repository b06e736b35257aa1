// The messaging screens other features draw. Kept out of index.ts so that eager code importing the feature
// does not pull them (and their styles) into the first load: import this only from lazily loaded pages.
export { MessageList } from './list/MessageList';
export { MessageInput } from './composer/MessageInput';
export { MarkdownContent } from './markdown';
export { LinkPreviewCard, firstLink, ProfilePopover } from './dialogs';
export { useListDragBlur } from './list/useListDragBlur';
export { QuickReactions } from './list/ReactionBar';
export { SearchPanel } from './search/SearchPanel';
