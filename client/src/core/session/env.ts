/** Marks of the desktop host: it injects its bridge object before any page script runs. */
export function isDesktopHost(): boolean {
  return typeof window !== 'undefined' && '__QUILLNEST__' in window && (window as { __QUILLNEST__?: unknown }).__QUILLNEST__ != null;
}

export const APP_VERSION: string = __APP_VERSION__;
export const SERVICE_ORIGIN: string = __SERVICE_ORIGIN__;
/** The service's public origin, for addresses other people open: the page's own in a browser, where the service serves it. */
export const shareableOrigin = () => (isDesktopHost() && SERVICE_ORIGIN) || window.location.origin;
export const ADMIN_MAIL: string = __ADMIN_MAIL__;
export const LEGAL_URL: string = __LEGAL_URL__;
/** Version of the downloadable desktop builds offered on the landing page. */
export const DESKTOP_VERSION = '3.17.0';
