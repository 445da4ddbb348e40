// Makes the README's picture of a site that packview writes: `packview --site` of the sample pack
// into a scratch folder, served on the loopback, the system's Chromium (headless, through
// playwright-core) on the pack's page, and a screenshot of it as docs/pictures/site.png.
//   node tools/make-site-picture.mjs [PACKVIEW]   (default: build-run/packview, made by ./dev run)
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { CHROMIUM_ARGS, chromiumPath, servePage } from '../tests/web/browser.mjs';

const top = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const packview = resolve(process.argv[2] || join(top, 'build-run', 'packview'));
const scratch = mkdtempSync(join(tmpdir(), 'packview-site-'));
const cleanups = [() => rmSync(scratch, { recursive: true, force: true })];
try {
  const site = join(scratch, 'site');
  const made = spawnSync(packview, ['--site', join(top, 'samples'), '-o', `${site}/`, '--quiet'], { encoding: 'utf8' });
  if (made.status !== 0) {
    throw new Error(`packview --site failed: ${made.stderr}`);
  }
  const address = await servePage({ after: (done) => cleanups.push(done) }, site);
  const browser = await chromium.launch({ executablePath: chromiumPath(), args: CHROMIUM_ARGS });
  cleanups.push(() => browser.close());
  const page = await browser.newPage({ viewport: { width: 1320, height: 780 } });
  await page.goto(`${address}packs/samples/index.html`);
  // The pictures in sight (those further down load as they are scrolled to).
  await page.waitForFunction(() => [...document.images].filter((image) => image.getBoundingClientRect().top < innerHeight)
    .every((image) => image.complete && image.naturalWidth > 0));
  const out = join(top, 'docs', 'pictures', 'site.png');
  await page.screenshot({ path: out });
  console.log(`wrote ${out}`);
} finally {
  for (const done of cleanups.reverse()) {
    await done();
  }
}
