// Service worker: takes over at once; caching rules arrive with the app shell.
self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));
