// A site of packs that `packview --site` writes, as a visitor uses it in the system's Chromium:
// the index of the packs, a pack's page, a file's page and the keys between files, the search
// finding an author, the page's viewer opened from a file's page on that very file, a hostile
// SAUCE title shown as text, and every request the site's own. The site is made of the sample
// pack and a ZIP by the native packview installed beside the page's files of this web build.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { servePage } from './browser.mjs';
import { differingPixels, openPage, settle } from './page_support.mjs';
import { NATIVE, SAMPLES, WEB_BUILD, runHeadless, scratchFolder, zipArchive } from './support.mjs';

// A SAUCE record (with the end-of-file byte before it) of title, author and group.
function sauce(title, author, group) {
  const record = Buffer.alloc(128, 0);
  record.write('SAUCE00', 0, 'latin1');
  record.write(title, 7, 35, 'latin1');
  record.write(author, 42, 20, 'latin1');
  record.write(group, 62, 20, 'latin1');
  record.write('19960704', 82, 'latin1');
  record[94] = 1;
  record[95] = 1;
  return Buffer.concat([Buffer.from([0x1a]), record]);
}

const HOSTILE = '<b id="injected">x</b>';

// The site of samples/ and ZIPPED.ZIP (members in a folder, a name with a quote and an
// ampersand, a hostile title), written by a packview installed beside this web build's page.
function makeSite(t) {
  const folder = scratchFolder(t);
  const prefix = join(folder, 'prefix');
  mkdirSync(join(prefix, 'bin'), { recursive: true });
  mkdirSync(join(prefix, 'share', 'packview'), { recursive: true });
  copyFileSync(NATIVE[0], join(prefix, 'bin', 'packview'));
  symlinkSync(WEB_BUILD, join(prefix, 'share', 'packview', 'web'));
  const art = (colour, text) => Buffer.from(`\x1b[1;${colour}m${text}\r\n`, 'latin1');
  const zip = join(folder, 'ZIPPED.ZIP');
  writeFileSync(zip, zipArchive([
    { name: 'art/ZED.ANS', data: Buffer.concat([art(33, 'zed'), sauce('Zed in colour', 'Zed Author', 'Zeds')]) },
    { name: 'art/Q"&A.ANS', data: Buffer.concat([art(35, 'q and a'), sauce('Questions', 'Quinn', 'Zeds')]) },
    { name: 'HOSTILE.ANS', data: Buffer.concat([art(31, 'hostile'), sauce(HOSTILE, 'Mallory', 'Evil')]) },
  ]));
  const site = join(folder, 'site');
  const run = spawnSync(join(prefix, 'bin', 'packview'), ['--site', SAMPLES, zip, '-o', `${site}/`], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  assert.match(run.stderr, /site of 2 packs, 8 files/);
  assert.doesNotMatch(run.stderr, /not installed/);
  return site;
}

// Every image of the page has been loaded, at the size its attributes give.
async function picturesShown(page) {
  await page.waitForFunction(() => [...document.images].every((image) => image.complete));
  return page.evaluate(() => [...document.images].map((image) => ({
    src: image.getAttribute('src'), loaded: image.naturalWidth > 0 && image.naturalWidth === image.width,
    pixelated: getComputedStyle(image).imageRendering === 'pixelated',
  })));
}

// The site served; `missing()` lists the requests for a file the site lacks.
async function serveSite(t, site) {
  const asked = [];
  const address = await servePage(t, site, {}, asked);
  const missing = () => asked.filter((path) => !existsSync(join(site, path.endsWith('/') ? `${path}index.html` : path)));
  return { address, missing };
}

test('the index, a pack, a file and the keys between files, the search finding an author', async (t) => {
  const site = makeSite(t);
  const { address, missing } = await serveSite(t, site);
  const { page, errors, outside } = await openPage(t, `${address}index.html`);
  const dialogs = [];
  page.on('dialog', (dialog) => { dialogs.push(dialog.message()); dialog.dismiss(); });

  // The index: the two packs, each with its first piece's thumbnail, year, group and count.
  const packs = await page.locator('#packs .card').allInnerTexts();
  assert.equal(packs.length, 2);
  assert.match(packs[0], /samples[\s\S]*2026 · packview crew[\s\S]*5 files/);
  assert.match(packs[1], /ZIPPED\.ZIP[\s\S]*1996 · Zeds[\s\S]*3 files/);
  for (const image of await picturesShown(page)) {
    assert.ok(image.loaded && image.pixelated, JSON.stringify(image));
  }

  // The search: an author, in the index's box; the results are the file's card, which opens it.
  await page.locator('.search input').fill('zed auth');
  await page.waitForFunction(() => !document.getElementById('results').hidden);
  assert.deepEqual(await page.locator('#result-list .card .title').allTextContents(), ['Zed in colour']);
  assert.ok(await page.locator('#packs').isHidden());
  assert.equal(new URL(page.url()).searchParams.get('q'), 'zed auth');
  await page.locator('.search input').fill('zeds');
  await page.waitForFunction(() => document.querySelectorAll('#result-list .card').length === 2);
  // A hostile title is found as text, and made no element.
  await page.locator('.search input').fill('injected');
  await page.waitForFunction(() => document.querySelectorAll('#result-list .card').length === 1);
  assert.equal(await page.locator('#result-list .card .title').textContent(), HOSTILE);
  assert.equal(await page.locator('#injected').count(), 0);
  // A search asked from another page (?q=) is shown at once.
  await page.goto(`${address}index.html?q=${encodeURIComponent('Quinn')}`);
  await page.waitForFunction(() => document.querySelectorAll('#result-list .card').length === 1);
  await page.locator('#result-list .card a').click();
  await page.waitForURL(/\/packs\/ZIPPED\.ZIP\/files\/art\/Q%22%26A\.ANS\.html$/);
  assert.equal(await page.locator('h1').textContent(), 'Questions');

  // A pack's page: every file, with title, author and group, size and kind.
  await page.locator('.crumbs a').click();
  await page.waitForURL(/\/packs\/ZIPPED\.ZIP\/index\.html$/);
  const cards = await page.locator('.files .card').allInnerTexts();
  assert.equal(cards.length, 3);
  for (const card of [/^<b id="injected">x<\/b>\s+Mallory · Evil\s+HOSTILE\.ANS · ANSI text · \d+ bytes$/,
    /^Questions\s+Quinn · Zeds\s+art\/Q"&A\.ANS · ANSI text · \d+ bytes$/, /^Zed in colour\s+Zed Author · Zeds\s+art\/ZED\.ANS/]) {
    assert.equal(cards.filter((text) => card.test(text)).length, 1, `${card} among ${JSON.stringify(cards)}`);
  }
  assert.equal(await page.locator('#injected').count(), 0);
  for (const image of await picturesShown(page)) {
    assert.ok(image.loaded && image.pixelated, JSON.stringify(image));
  }

  // A file's page: its whole picture and record; Right and Left move through the pack.
  await page.goto(`${address}packs/samples/files/ICECOLOR.LIT.html`);
  const [picture] = await picturesShown(page);
  assert.ok(picture.loaded && picture.pixelated, JSON.stringify(picture));
  const record = await page.locator('.record dt').evaluateAll((terms) => Object.fromEntries(terms.map((term) => [term.textContent, term.nextElementSibling.textContent])));
  assert.equal(record.Title, 'iCE colour test card');
  assert.equal(record.Author, 'packview crew');
  assert.equal(record['iCE colours'], 'on (bright backgrounds, no blinking)');
  assert.equal(await page.title(), 'iCE colour test card by packview crew - samples - packview');
  await page.keyboard.press('ArrowRight');
  await page.waitForURL(/\/LONGSCRL\.LIT\.html$/);
  await page.keyboard.press('ArrowLeft');
  await page.waitForURL(/\/ICECOLOR\.LIT\.html$/);
  await page.keyboard.press('ArrowLeft');
  await page.waitForURL(/\/CURSOR\.LIT\.html$/);
  // The first file has no previous one: Left stays.
  await page.keyboard.press('ArrowLeft');
  await page.waitForTimeout(200);
  assert.match(page.url(), /\/CURSOR\.LIT\.html$/);
  // The raw file is the file's bytes.
  const raw = await page.evaluate(async () => new Uint8Array(await (await fetch(document.querySelector('a[download]').href)).arrayBuffer()).length);
  assert.equal(raw, 2853);

  assert.deepEqual(dialogs, []);
  assert.deepEqual(errors, []);
  assert.deepEqual(outside, []);
  assert.deepEqual(missing(), [], 'every request is for a file of the site');
});

test('the viewer opened from a file page shows that file as the native viewer does, asking nothing of another site', async (t) => {
  const site = makeSite(t);
  const { address, missing } = await serveSite(t, site);
  const { page, errors, outside } = await openPage(t, `${address}packs/samples/files/WELCOME.LIT.html`);
  await page.locator('a.viewer').click();
  await page.waitForURL(/\/page\/index\.html\?pack=/);
  assert.equal(new URL(page.url()).searchParams.get('file'), 'WELCOME.LIT');
  // Held at the viewer's first wait for a key, as the native snapshot is taken.
  await settle(page);
  assert.deepEqual(await page.evaluate(() => window.packview.place), { entry: 5, viewing: true, playing: false });
  const native = runHeadless([...NATIVE, '--open', 'WELCOME.LIT'], 'snap', SAMPLES, join(scratchFolder(t), 'native'));
  assert.equal(await differingPixels(page, native.files.get('0001.png')), 0, 'the file in the viewer');
  // The player of a file in the ZIP.
  const player = await openPage(t, `${address}packs/ZIPPED.ZIP/files/art/ZED.ANS.html`);
  await player.page.locator('a.player').click();
  await player.page.waitForURL(/&play$/);
  await player.page.waitForFunction(() => window.packview.place && window.packview.place.playing, null, { timeout: 20000 });
  assert.equal(await player.page.title(), 'Zed in colour (playing) - packview');
  assert.deepEqual(errors.filter(({ from }) => !from.endsWith('/libarchive/worker-bundle.js')), []);
  assert.deepEqual([...outside, ...player.outside], []);
  assert.deepEqual(missing(), [], 'every request is for a file of the site');
});

test('opened from disk, the site shows its pictures and searches', async (t) => {
  const site = makeSite(t);
  const { page, errors } = await openPage(t, pathToFileURL(join(site, 'index.html')).href);
  for (const image of await picturesShown(page)) {
    assert.ok(image.loaded, JSON.stringify(image));
  }
  await page.locator('.search input').fill('Mallory');
  await page.waitForFunction(() => document.querySelectorAll('#result-list .card').length === 1);
  await page.locator('#result-list .card a').click();
  await page.waitForURL(/HOSTILE\.ANS\.html$/);
  assert.equal(await page.locator('h1').textContent(), HOSTILE);
  assert.equal(await page.locator('#injected').count(), 0);
  assert.deepEqual(errors, []);
});
