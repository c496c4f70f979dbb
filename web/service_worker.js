// Keeps the page's files, so that the page starts without a network once it
// has been visited, and installed it runs as a program of its own. Each
// build names its own cache (scripts/web writes the version below from the
// files' contents): a new build's files replace the old ones together, at
// the next visit, never one file of each.
'use strict';

const Version = 'VEXILO_SITE_VERSION';
const Cache = 'vexilo-' + Version;
const Files = ['./', 'index.html', 'vexilo.js', 'vexilo.wasm', 'favicon.png', 'icon-192.png', 'icon-512.png',
               'manifest.webmanifest', 'demo.pack'];

self.addEventListener('install', event => {
    // Where the browser can, it takes the page's files from the cache
    // itself, without starting this worker or running its handler: the
    // page's start is not held up by the worker.
    if (event.addRoutes) {
        const scope = new URL(self.registration.scope).pathname;
        event.waitUntil(event.addRoutes(Files.map(f => ({
            condition: { urlPattern: new URLPattern({ pathname: scope + (f === './' ? '' : f) }), requestMethod: 'GET' },
            source: { cacheName: Cache },
        }))).catch(() => {}));
    }
    event.waitUntil(caches.open(Cache).then(cache => cache.addAll(Files.map(f => new Request(f, { cache: 'reload' }))))
        .then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
    event.waitUntil(caches.keys()
        .then(keys => Promise.all(keys.filter(k => k.startsWith('vexilo-') && k !== Cache).map(k => caches.delete(k))))
        .then(() => self.clients.claim()));
});

// The page's own files from the cache, at once; anything else from the network.
self.addEventListener('fetch', event => {
    if (event.request.method !== 'GET') return;
    event.respondWith(caches.open(Cache).then(cache => cache.match(event.request, { ignoreSearch: true }))
        .then(hit => hit || fetch(event.request)));
});
