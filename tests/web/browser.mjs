// The page served on the loopback and the system's Chromium, for the page's tests and benchmarks.
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { delimiter, extname, join } from 'node:path';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.css': 'text/css', '.png': 'image/png' };

// Serves the web build in `folder` on a free loopback port, until t's end; resolves to its address.
// `routes` answers paths of its own: {'/path': (request, response) => ...}; `asked` collects the
// path of every request.
export function servePage(t, folder, routes = {}, asked = []) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    asked.push(path);
    if (routes[path]) {
      routes[path](request, response);
      return;
    }
    const file = join(folder, path.endsWith('/') ? `${path}index.html` : path);
    if (!file.startsWith(folder) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Content-Length': statSync(file).size });
    createReadStream(file).pipe(response);
  });
  t.after(() => server.close());
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${server.address().port}/`)));
}

// The system's Chromium: PACKVIEW_CHROMIUM, else chromium on PATH.
export function chromiumPath() {
  if (process.env.PACKVIEW_CHROMIUM) {
    return process.env.PACKVIEW_CHROMIUM;
  }
  for (const folder of (process.env.PATH || '').split(delimiter)) {
    const candidate = join(folder, 'chromium');
    if (folder && existsSync(candidate)) {
      return candidate;
    }
  }
  return '/usr/bin/chromium';
}

// Chromium's flags for a machine without a network: no calls home, no GPU. (Playwright adds
// --headless, a fresh profile and, for every user, --no-sandbox.)
export const CHROMIUM_ARGS = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
