// The voice screens other features draw. Import only from lazily loaded pages (see servers/views.ts).
export { default as VoiceChannelPage } from './VoiceChannelPage';
export { DmCallButtons, DmCallPanel } from './DmCall';
