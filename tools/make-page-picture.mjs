// Makes the README's picture of the page: the web build served on the loopback, the system's
// Chromium (headless, through playwright-core) on it, the sample pack's ICECOLOR.LIT viewed
// beside the pack's list, and a screenshot of it as docs/pictures/page.png.
//   node tools/make-page-picture.mjs [WEB_BUILD]   (default: build-web, made by ./dev web build)
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { CHROMIUM_ARGS, chromiumPath, servePage } from '../tests/web/browser.mjs';

const top = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const build = resolve(process.argv[2] || join(top, 'build-web'));
const cleanups = [];
const address = await servePage({ after: (done) => cleanups.push(done) }, build);
const browser = await chromium.launch({ executablePath: chromiumPath(), args: CHROMIUM_ARGS });
try {
  const page = await browser.newPage({ viewport: { width: 1320, height: 780 } });
  await page.goto(`${address}?file=ICECOLOR.LIT`);
  // Held at the viewer's first wait for a key, once its fade-in is done.
  await page.waitForFunction(() => window.packview.place && window.packview.place.viewing, null, { timeout: 30000 });
  await page.waitForTimeout(1500);
  await page.evaluate(() => window.packview.nextIdle());
  const out = join(top, 'docs', 'pictures', 'page.png');
  await page.screenshot({ path: out });
  console.log(`wrote ${out}`);
} finally {
  await browser.close();
  cleanups.forEach((done) => done());
}
