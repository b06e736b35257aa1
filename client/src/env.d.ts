declare const __APP_VERSION__: string;
declare const __SERVICE_ORIGIN__: string;
declare const __TENOR_KEY__: string;
declare const __FEED_FINDER_URL__: string;
declare const __ADMIN_MAIL__: string;
declare const __LEGAL_URL__: string;
