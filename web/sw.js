// packview's service worker: keeps the page's own files (the page, the program, the renderer, the
// readers of archives, the sample pack) so that the page opens without a network once it has been
// loaded. Each of them goes to the network first (a new build is seen at once) and the answer is
// kept; without a network the kept answer serves. Nothing else is kept: a pack that ?pack= names
// is the site's, not the page's, and goes to the network as if there were no worker.
'use strict';

const CACHE = 'packview';
const PAGE = ['./', 'index.html', 'packview-page.js', 'packview.js', 'packview.wasm', 'packview-render.mjs',
  'packview-render.js', 'packview-render.wasm', 'samples/pack.json', 'fflate/index.js',
  'libarchive/libarchive.js', 'libarchive/worker-bundle.js', 'libarchive/libarchive.wasm'];

// The page's files, as addresses without their queries, filled at install.
let kept = null;

async function keptAddresses() {
  if (!kept) {
    const names = new Set(PAGE);
    try {
      const samples = await (await caches.open(CACHE)).match('samples/pack.json');
      if (samples) {
        for (const name of await samples.json()) {
          names.add(`samples/${name}`);
        }
      }
    } catch (unreadable) {
      // Only the page's fixed files then.
    }
    kept = new Set([...names].map((name) => new URL(name, self.registration.scope).href));
  }
  return kept;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(PAGE);
    const samples = await (await cache.match('samples/pack.json')).json();
    await cache.addAll(samples.map((name) => `samples/${name}`));
    kept = null;
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') {
    return;
  }
  const url = new URL(request.url);
  const address = `${url.origin}${url.pathname}`;
  event.respondWith((async () => {
    const ours = (await keptAddresses()).has(address);
    if (!ours) {
      return fetch(request);
    }
    const cache = await caches.open(CACHE);
    try {
      const answer = await fetch(request);
      if (answer.ok) {
        await cache.put(address, answer.clone());
      }
      return answer;
    } catch (offline) {
      const answer = await cache.match(address);
      if (answer) {
        return answer;
      }
      throw offline;
    }
  })());
});
