export { LinkPreviewCard, firstLink } from './LinkPreviewCard';
export { ProfilePopover } from './ProfilePopover';
export { ImageViewer } from './ImageViewer';
export { ForwardDialog } from './ForwardDialog';
export { ReminderPopover } from './ReminderPopover';
export { ReportDialog } from './ReportDialog';
export { EditHistoryDialog } from './EditHistoryDialog';
