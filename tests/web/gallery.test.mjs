// The page as a visitor of an art gallery uses it, in the system's Chromium: the file viewed is in
// the address (Back, Forward, a reload, a shared link), the pack's files are listed beside the
// canvas with their SAUCE records and open from there, the picture and the playback download as
// --render draws them, the keyboard reaches every control and the status region says where the program stands, a
// phone's taps and swipes drive the menu and the viewer, and the page asks for nothing outside its
// own site.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { servePage } from './browser.mjs';
import { canvasPng, differingPictures, differingPixels, dropFiles, goOn, openPage, reach, settle } from './page_support.mjs';
import { NATIVE, SAMPLES, WEB_BUILD, runHeadless, sampleFiles, scratchFolder, zipArchive } from './support.mjs';

// The sample pack in the menu's order: CURSOR, ICECOLOR, LONGSCRL, TINY, WELCOME.
const ICECOLOR = { entry: 2, viewing: true };

test('the file viewed is in the address: Back, Forward, a reload and a shared link', async (t) => {
  const address = await servePage(t, WEB_BUILD);
  const { page, errors, outside } = await openPage(t, address);
  await settle(page);
  await goOn(page);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await reach(page, ICECOLOR);
  assert.equal(new URL(page.url()).search, '?file=ICECOLOR.LIT');
  assert.equal(await page.title(), 'iCE colour test card by packview crew - packview');
  assert.match(await page.locator('#now').textContent(), /^Viewing ICECOLOR\.LIT: iCE colour test card by packview crew/);

  await page.goBack();
  await reach(page, { entry: 2, viewing: false });
  assert.equal(new URL(page.url()).search, '');
  assert.equal(await page.title(), 'packview');
  await page.goForward();
  await reach(page, ICECOLOR);

  // Esc in the viewer, as Back does, leaves the file's address.
  await page.keyboard.press('Escape');
  await reach(page, { entry: 2, viewing: false });
  await page.waitForFunction(() => location.search === '');

  // A shared link opens the file at once, as the native viewer shows it with --open.
  const native = runHeadless([...NATIVE, '--open', 'WELCOME.LIT'], 'snap Esc snap', SAMPLES, join(scratchFolder(t), 'native'));
  const shared = await openPage(t, `${address}?file=WELCOME.LIT`);
  await settle(shared.page);
  assert.equal(await differingPixels(shared.page, native.files.get('0001.png')), 0, 'the shared file');
  assert.deepEqual(await shared.page.evaluate(() => window.packview.place), { entry: 5, viewing: true, playing: false });
  assert.equal(await shared.page.title(), 'Welcome to packview by packview crew - packview');
  await goOn(shared.page);
  await shared.page.locator('#back').click();
  await reach(shared.page, { entry: 5, viewing: false });
  await settle(shared.page);
  assert.equal(await differingPixels(shared.page, native.files.get('0002.png')), 0, 'the menu at the file');
  await goOn(shared.page);
  // A link to a file the pack does not hold: the menu, and why.
  const stale = await openPage(t, `${address}?file=GONE.LIT`);
  await reach(stale.page, { entry: 1, viewing: false });
  assert.match(await stale.page.locator('#status').textContent(), /--open 'GONE\.LIT' names no file/);
  assert.equal(new URL(stale.page.url()).search, '');
  assert.deepEqual([...errors, ...shared.errors], []);
  assert.deepEqual([...outside, ...shared.outside, ...stale.outside], []);
});

test('the list beside the canvas: every file with its SAUCE record, opened from there, for folders and ZIPs', async (t) => {
  const folder = scratchFolder(t);
  const { page, errors } = await openPage(t, await servePage(t, WEB_BUILD));
  await settle(page);
  await goOn(page);
  const names = sampleFiles().map(({ name }) => name);
  for (const pack of ['folder', 'zip']) {
    if (pack === 'zip') {
      // The ZIP's members in folders, as packs come.
      await dropFiles(page, [{ name: 'SAMPLES.ZIP', data: zipArchive(sampleFiles().map(({ name, data }) => ({ name: `art/${name}`, data }))) }]);
      await settle(page);
      await goOn(page);
    }
    assert.deepEqual(await page.locator('#files button .name').allTextContents(), names, pack);
    // Chosen in the list: viewed, its record shown.
    await page.locator('#files button', { hasText: 'LONGSCRL.LIT' }).click();
    await reach(page, { entry: 3, viewing: true });
    assert.equal(await page.locator('#files button[aria-current]').count(), 1);
    assert.match(await page.locator('#files button[aria-current]').textContent(), /^LONGSCRL\.LIT/);
    const record = await page.locator('#record dt').evaluateAll((terms) => Object.fromEntries(terms.map((term) => [term.textContent, term.nextElementSibling.textContent])));
    // A member in a folder is named by its path in the pack.
    assert.deepEqual(record, { Name: pack === 'zip' ? 'art/LONGSCRL.LIT' : 'LONGSCRL.LIT', Kind: 'ANSI text', Size: '25441 bytes',
      Title: 'The long scroll (400 lines)', Author: 'packview crew', Group: 'packview crew', Date: '2026-12-31' }, pack);
    // Download PNG: the picture --render draws.
    const drawn = join(folder, `${pack}.png`);
    const rendered = spawnSync(NATIVE[0], ['--render', join(SAMPLES, 'LONGSCRL.LIT'), '--to', 'png', '-o', drawn]);
    assert.equal(rendered.status, 0, String(rendered.stderr));
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#download').click()]);
    assert.equal(download.suggestedFilename(), 'LONGSCRL.LIT.png');
    const got = readFileSync(await download.path());
    assert.equal(await differingPictures(page, got, readFileSync(drawn)), 0, `${pack}: the downloaded picture`);
    // Download GIF: the very bytes of --render --to gif.
    const played = join(folder, `${pack}.gif`);
    const animated = spawnSync(NATIVE[0], ['--render', join(SAMPLES, 'LONGSCRL.LIT'), '--to', 'gif', '-o', played]);
    assert.equal(animated.status, 0, String(animated.stderr));
    const [gifDownload] = await Promise.all([page.waitForEvent('download'), page.locator('#download-gif').click()]);
    assert.equal(gifDownload.suggestedFilename(), 'LONGSCRL.LIT.gif');
    const gif = readFileSync(await gifDownload.path());
    const native = readFileSync(played);
    assert.ok(gif.equals(native), `${pack}: the downloaded GIF (${gif.length} bytes) is the native one (${native.length} bytes)`);
    assert.match(await page.locator('#status').textContent(), /^LONGSCRL\.LIT\.gif: the playback of LONGSCRL\.LIT$/);
  }
  assert.deepEqual(errors.filter(({ from }) => !from.endsWith('/libarchive/worker-bundle.js')), []);
});

test('the keyboard: Tab reaches the buttons and the list and leaves the canvas, ? shows the keys, the status region follows', async (t) => {
  const { page, errors } = await openPage(t, await servePage(t, WEB_BUILD));
  await settle(page);
  await goOn(page);
  // From the top of the page, Tab goes through the controls in order.
  await page.locator('h1').click();
  const reached = [];
  for (let i = 0; i < 9; i++) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => document.activeElement.id || document.activeElement.textContent.trim().split(' ')[0]));
  }
  assert.deepEqual(reached, ['open-files', 'open-folder', 'play', 'download', 'download-gif', 'show-keys', 'screen', 'CURSOR.LIT', 'ICECOLOR.LIT']);
  // Tab from the canvas goes on to the list; the program does not take it.
  await page.locator('canvas').focus();
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.textContent.trim().split(' ')[0]), 'CURSOR.LIT');
  // Enter on a file of the list views it.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  await reach(page, ICECOLOR);
  assert.equal(await page.locator('#now').getAttribute('role'), 'status');
  assert.match(await page.locator('#now').textContent(), /^Viewing ICECOLOR\.LIT/);
  await page.keyboard.press('Escape');
  await reach(page, { entry: 2, viewing: false });
  // The highlight moved with the keys is announced.
  await page.keyboard.press('ArrowDown');
  await reach(page, { entry: 3, viewing: false });
  assert.match(await page.locator('#now').textContent(), /^LONGSCRL\.LIT: The long scroll \(400 lines\) by packview crew/);
  // ? shows the keys; Escape closes them, and the program stays where it was.
  await page.keyboard.press('?');
  assert.ok(await page.locator('#keys').isVisible());
  assert.match(await page.locator('#keys').textContent(), /Tab.*leave the screen/s);
  await page.keyboard.press('Escape');
  assert.ok(await page.locator('#keys').isHidden());
  assert.equal(await page.evaluate(() => window.packview.state), 'running');
  assert.deepEqual(errors, []);
});

// Touches as a phone's screen sends them (the browser makes them pointer events).
async function touchPath(page, cdp, from, to, steps = 12) {
  const shown = await page.locator('canvas').boundingBox();
  const at = ([x, y]) => ({ x: shown.x + x * shown.width, y: shown.y + y * shown.height });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at(from)] });
  for (let i = 1; i <= steps; i++) {
    const point = at([from[0] + (to[0] - from[0]) * i / steps, from[1] + (to[1] - from[1]) * i / steps]);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [point] });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

test('a phone: a tap moves to a menu row, a second tap opens it, a swipe scrolls, and the buttons are in sight', async (t) => {
  const { page, context, errors } = await openPage(t, await servePage(t, WEB_BUILD),
    { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
  const cdp = await context.newCDPSession(page);
  await settle(page);
  await goOn(page);
  for (const button of ['#back', '#play', '#download', '#download-gif']) {
    const box = await page.locator(button).boundingBox();
    assert.ok(box && box.y >= 0 && box.y + box.height <= 844 && box.x + box.width <= 390, `${button} at ${JSON.stringify(box)}`);
  }
  // The menu's third row (screen row 17 of 25) is LONGSCRL.LIT.
  const third = [0.5, (17 - 0.5) / 25];
  await touchPath(page, cdp, third, third, 0);
  await reach(page, { entry: 3, viewing: false });
  await touchPath(page, cdp, third, third, 0);
  await reach(page, { entry: 3, viewing: true });
  await settle(page);
  const top = await canvasPng(page);
  await goOn(page);
  // A swipe up scrolls down through the file, one back down returns to its top.
  await touchPath(page, cdp, [0.5, 0.6], [0.5, 0.1]);
  await page.waitForTimeout(500);
  await settle(page);
  assert.notEqual(await differingPictures(page, await canvasPng(page), top), 0, 'scrolled');
  await goOn(page);
  await touchPath(page, cdp, [0.5, 0.1], [0.5, 0.75]);
  await page.waitForTimeout(500);
  await settle(page);
  // (The panel's ticker moves on its own: the page rows are compared.)
  const rows = await page.evaluate(() => document.querySelector('canvas').height * 19 / 25);
  const cropped = async (png) => page.evaluate(async ([base64, height]) => {
    const picture = new Image();
    picture.src = `data:image/png;base64,${base64}`;
    await picture.decode();
    const scratch = new OffscreenCanvas(picture.width, height);
    scratch.getContext('2d').drawImage(picture, 0, 0);
    const blob = await scratch.convertToBlob({ type: 'image/png' });
    return btoa(String.fromCharCode(...new Uint8Array(await blob.arrayBuffer())));
  }, [png.toString('base64'), rows]);
  const [now, before] = [Buffer.from(await cropped(await canvasPng(page)), 'base64'), Buffer.from(await cropped(top), 'base64')];
  assert.equal(await differingPictures(page, now, before), 0, 'back at the top');
  await goOn(page);
  // Back, a button in sight, returns to the menu.
  await page.locator('#back').tap();
  await reach(page, { entry: 3, viewing: false });
  assert.deepEqual(errors, []);
});

test('?pack=: progress, a refusal by Content-Length before the download, pack.json held to its folder, nothing from elsewhere', async (t) => {
  let sent = 0;
  const asked = [];
  const samples = sampleFiles();
  const address = await servePage(t, WEB_BUILD, {
    // Says 100 MiB and would send them slowly.
    '/big/HUGE.ZIP': (request, response) => {
      response.writeHead(200, { 'Content-Length': String(100 << 20) });
      const timer = setInterval(() => {
        sent += 65536;
        if (!response.write(Buffer.alloc(65536))) {
          clearInterval(timer);
        }
      }, 20);
      response.on('close', () => clearInterval(timer));
    },
    '/away/pack.json': (request, response) => response.end(JSON.stringify(['ONE.LIT', 'http://192.0.2.1/TWO.LIT'])),
    '/up/pack.json': (request, response) => response.end(JSON.stringify(['ONE.LIT', '../secret/TWO.LIT'])),
    '/ours/pack.json': (request, response) => response.end(JSON.stringify(samples.slice(0, 2).map(({ name }) => name))),
    ...Object.fromEntries(samples.slice(0, 2).map(({ name, data }) => [`/ours/${name}`, (request, response) => response.end(data)])),
  }, asked);
  const cases = [
    ['big/HUGE.ZIP', /^packview: cannot open big\/HUGE\.ZIP: HUGE\.ZIP is 100 MiB; the page opens packs of up to 64 MiB$/],
    ['away/', /^packview: cannot open away\/: packs come from this site only, not http:\/\/192\.0\.2\.1$/],
    ['up/', /^packview: cannot open up\/: \.\.\/secret\/TWO\.LIT is outside the pack's folder$/],
    ['https://192.0.2.1/PACK.ZIP', /^packview: cannot open https:\/\/192\.0\.2\.1\/PACK\.ZIP: packs come from this site only/],
  ];
  for (const [pack, says] of cases) {
    const { page, outside } = await openPage(t, `${address}?pack=${encodeURIComponent(pack)}`);
    await page.waitForFunction(() => window.packview.state === 'refused', null, { timeout: 20000 });
    assert.match(await page.locator('#status').textContent(), says, pack);
    assert.deepEqual(outside, [], pack);
  }
  assert.ok(sent < 8 << 20, `${sent} bytes sent before the refusal`);
  assert.ok(!asked.some((path) => path.startsWith('/secret/')), asked.join(' '));
  // A folder of this site: its files listed.
  const { page } = await openPage(t, `${address}?pack=ours/`);
  await settle(page);
  assert.deepEqual(await page.locator('#files button .name').allTextContents(), samples.slice(0, 2).map(({ name }) => name));
  assert.equal(await page.locator('#pack-name').textContent(), 'ours (2 files)');
  await goOn(page);
});
