export { renderMarkdown, renderInline, MarkdownContent, type EmojiMap } from './Markdown';
export { InlineMediaContent } from './InlineMediaContent';
export { tokenizeInline, splitBareLink, type InlineToken } from './inline';
export { parseBlocks, type Block } from './blocks';
export { relativeFr } from './timestamp';
