// The page in the system's Chromium (headless, driven by playwright-core): the sample pack
// dropped on it is shown pixel for pixel as the native headless pictures of the same keys show
// it, and Escape in the menu starts the program again; nothing is logged as an error; a file that
// is no art and a hostile archive give a message and leave the page working; once loaded, the
// page opens without a network and keeps none of the packs it was given.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { servePage } from './browser.mjs';
import { differingPixels, dropFiles, goOn, goOnToNextIdle, openPage, settle } from './page_support.mjs';
import { NATIVE, SAMPLES, SOURCE_DIR, WEB_BUILD, runHeadless, sampleFiles, scratchFolder, zipArchive } from './support.mjs';

test('the dropped sample pack shows as the native headless pictures of the same keys', async (t) => {
  const steps = ['ArrowDown', 'Enter', 'End', 'Escape'];
  const tokens = { ArrowDown: 'Down', Enter: 'Enter', End: 'End', Escape: 'Esc' };
  const native = runHeadless(NATIVE, `snap ${steps.map((key) => `${tokens[key]} snap`).join(' ')} Esc`, SAMPLES,
    join(scratchFolder(t), 'native'));
  assert.equal(native.status, 0, native.stderr);
  const { page, errors } = await openPage(t, await servePage(t, WEB_BUILD));

  assert.equal(await page.locator('canvas').count(), 1);
  await dropFiles(page, sampleFiles());
  await settle(page);
  const pictures = [...native.files.keys()].filter((name) => name.endsWith('.png'));
  assert.equal(pictures.length, steps.length + 1);
  assert.equal(await differingPixels(page, native.files.get(pictures[0])), 0, 'the menu');
  for (const [i, key] of steps.entries()) {
    // The key comes while the program is held, as the script's key is there when it goes on.
    await page.keyboard.press(key);
    await goOnToNextIdle(page);
    assert.equal(await differingPixels(page, native.files.get(pictures[i + 1])), 0, `after ${key}`);
  }
  // Escape in the menu: the banner for a moment, then the program again, at its menu.
  await goOn(page);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.packview.state === 'ended');
  assert.match(await page.locator('#status').textContent(), /^packview 1\.0\.0 - ANSI art pack viewer.* \(starting again\)$/);
  await page.waitForFunction(() => window.packview.state === 'running', null, { timeout: 10000 });
  await settle(page);
  assert.equal(await differingPixels(page, native.files.get(pictures[0])), 0, 'the menu again');
  assert.deepEqual(errors, []);
});

// A whole multiple where it fills most of the room; on a phone a fraction, sampled to the nearest
// pixel; the canvas in the same place whatever the status lines say.
test('the canvas is the picture, scaled by a whole multiple or, on a small screen, a fraction', async (t) => {
  const address = await servePage(t, WEB_BUILD);
  for (const [query, width, viewport] of [['', 640, { width: 1700, height: 1100 }], ['?font-width=9', 720, { width: 1800, height: 1100 }],
    ['', 640, { width: 390, height: 844 }]]) {
    const { page } = await openPage(t, address + query, { viewport });
    await settle(page);
    const shape = () => page.evaluate(() => {
      const canvas = document.querySelector('canvas');
      const shown = canvas.getBoundingClientRect();
      return { width: canvas.width, height: canvas.height, scale: shown.width * devicePixelRatio / canvas.width,
        upright: shown.height * devicePixelRatio / canvas.height, focused: document.activeElement === canvas,
        room: canvas.parentElement.getBoundingClientRect().width, left: shown.left, top: shown.top,
        sampling: getComputedStyle(canvas).imageRendering };
    });
    const before = await shape();
    assert.equal(before.width, width);
    assert.equal(before.height, 400);
    assert.ok(Math.abs(before.upright - before.scale) < 0.01, `${before.scale} and ${before.upright}`);
    assert.equal(before.sampling, 'pixelated');
    if (viewport.width > 800) {
      assert.ok(Number.isInteger(before.scale) && before.scale >= 2, `scale ${before.scale} at ${viewport.width}`);
    } else {
      assert.ok(before.scale < 1 && Math.abs(before.scale * width - before.room) < 1, `scale ${before.scale} in ${before.room}`);
    }
    assert.ok(before.focused, 'the canvas has the keyboard');
    // Long messages in both status lines move nothing.
    await page.evaluate(() => {
      document.getElementById('status').textContent = 'x '.repeat(400);
      document.getElementById('now').textContent = 'y '.repeat(400);
    });
    const after = await shape();
    assert.deepEqual([after.left, after.top, after.scale], [before.left, before.top, before.scale]);
    await goOn(page);
  }
});

test('a hostile archive gives a message and leaves the page working', async (t) => {
  const { page, errors } = await openPage(t, await servePage(t, WEB_BUILD));
  await settle(page);
  await goOn(page);
  const whole = zipArchive(sampleFiles());
  const cases = [
    // 128 MiB of zeros in a ZIP of 128 KiB: refused from its listing, before anything is expanded.
    { name: 'BOMB.ZIP', data: zipArchive([{ name: 'ZEROS.ANS', data: Buffer.alloc(128 << 20) }]), says: /^packview: BOMB\.ZIP: it expands to more than 64 MiB$/ },
    // Cut short: the members before the damage, and where it is, as natively.
    { name: 'CUT.ZIP', data: whole.subarray(0, whole.length >> 1), as: 'native' },
    // A 7z of 100 MiB of zeros (15 KB): refused from its listing too.
    { name: 'ZEROS.7Z', data: readFileSync(join(SOURCE_DIR, 'tests', 'fixtures', 'web', 'ZEROS.7Z')), says: /^packview: ZEROS\.7Z: it expands to more than 64 MiB$/ },
    // A picture: the native message, not a trap of the WebAssembly.
    { name: 'PICTURE.PNG', data: readFileSync(join(SOURCE_DIR, 'docs', 'pictures', 'menu.png')), says: /^packview: PICTURE\.PNG: not an art file or archive$/ },
    // No archive at all: shown as one art file, as the native program shows it.
    { name: 'NOISE.ZIP', data: Buffer.from(Array.from({ length: 4096 }, (_, i) => 32 + ((i * 7919) % 95))), says: null },
    // Names the module's own file system has too.
    { name: 'dev', data: readFileSync(join(SAMPLES, 'TINY.LIT')), says: null },
  ];
  for (const { name, data, says, as } of cases) {
    await dropFiles(page, [{ name, data }]);
    if (as === 'native') {
      const file = join(scratchFolder(t), name);
      writeFileSync(file, data);
      const native = spawnSync(NATIVE[0], ['--list', '--json', file], { encoding: 'utf8' });
      assert.equal(native.status, 0, native.stderr);
      await settle(page);
      assert.deepEqual(await page.evaluate(() => window.packview.catalogue.map((entry) => entry.path)),
        JSON.parse(native.stdout).map((entry) => entry.path), name);
      assert.ok(JSON.parse(native.stdout).length > 0);
      assert.equal(await page.locator('#status').textContent(), native.stderr.trim().replace(file, name));
      await goOn(page);
    } else if (says) {
      await page.waitForFunction(() => window.packview.state === 'refused', null, { timeout: 20000 });
      assert.match(await page.locator('#status').textContent(), says, name);
    } else {
      await settle(page);
      await goOn(page);
    }
    // The page still answers and runs the next pack.
    await dropFiles(page, sampleFiles().slice(0, 1));
    await settle(page);
    await goOn(page);
  }
  // A folder named tmp, and one without art: the native message.
  await page.evaluate(async (bytes) => window.packview.open([new File([new Uint8Array(bytes)], 'TINY.LIT')], 'tmp'), [...readFileSync(join(SAMPLES, 'TINY.LIT'))]);
  await settle(page);
  await goOn(page);
  await page.evaluate(() => window.packview.open([new File(['notes'], 'notes.md')], 'empty'));
  await page.waitForFunction(() => /no art files in empty \(it looks for \*\.LIT/.test(document.getElementById('status').textContent));
  // libarchive's own diagnostics, from the worker it runs in, are its errors: the page logs none.
  assert.deepEqual(errors.filter(({ from }) => !from.endsWith('/libarchive/worker-bundle.js')), []);
});

test('once loaded, the page opens without a network, and keeps no pack of ?pack=', async (t) => {
  const address = await servePage(t, WEB_BUILD, {
    '/packs/ONE.ZIP': (request, response) => response.writeHead(200, { 'Content-Type': 'application/zip' }).end(zipArchive(sampleFiles().slice(0, 2))),
  });
  const { context, page } = await openPage(t, address);
  await settle(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await goOn(page);
  // A pack of ?pack=, fetched once the worker controls the page.
  await page.goto(`${address}?pack=packs/ONE.ZIP`);
  await settle(page);
  assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
  assert.equal(await page.evaluate(() => window.packview.catalogue.length), 2);
  const kept = await page.evaluate(async () => (await (await caches.open('packview')).keys()).map((request) => new URL(request.url).pathname));
  assert.ok(kept.includes('/packview.wasm') && kept.includes('/fflate/index.js'), kept.join(' '));
  assert.deepEqual(kept.filter((path) => path.startsWith('/packs/')), []);
  await goOn(page);
  await context.setOffline(true);
  await page.goto(address);
  await settle(page);
  assert.equal(await page.evaluate(() => window.packview.state), 'running');
});

test('the page renderer draws a file as --render --to png does', async (t) => {
  const { page, errors } = await openPage(t, await servePage(t, WEB_BUILD));
  const folder = scratchFolder(t);
  for (const [name, fontWidth] of [['ICECOLOR.LIT', 8], ['WELCOME.LIT', 9], ['LONGSCRL.LIT', 8]]) {
    const out = join(folder, `${name}-${fontWidth}.png`);
    const native = spawnSync(NATIVE[0], ['--render', join(SAMPLES, name), '--to', 'png', '--font-width', String(fontWidth), '-o', out]);
    assert.equal(native.status, 0, String(native.stderr));
    const differing = await page.evaluate(async ({ bytes, file, width, base64 }) => {
      const { renderArt } = await import('/packview-render.mjs');
      const drawn = await renderArt(new Uint8Array(bytes), file, { fontWidth: width });
      const picture = new Image();
      picture.src = `data:image/png;base64,${base64}`;
      await picture.decode();
      if (picture.width !== drawn.width || picture.height !== drawn.height) {
        return `size ${drawn.width}x${drawn.height}, --render ${picture.width}x${picture.height}`;
      }
      const scratch = new OffscreenCanvas(picture.width, picture.height).getContext('2d');
      scratch.drawImage(picture, 0, 0);
      const want = scratch.getImageData(0, 0, picture.width, picture.height).data;
      let count = 0;
      for (let i = 0; i < want.length; i += 4) {
        if (want[i] !== drawn.data[i] || want[i + 1] !== drawn.data[i + 1] || want[i + 2] !== drawn.data[i + 2]) {
          count++;
        }
      }
      return count;
    }, { bytes: [...readFileSync(join(SAMPLES, name))], file: name, width: fontWidth, base64: readFileSync(out).toString('base64') });
    assert.equal(differing, 0, `${name} at ${fontWidth} dots`);
  }
  assert.deepEqual(errors, []);
});

// A BinaryText file of 80x25 cells, each character and colour from its place and `seed`.
function binaryText(seed) {
  const cells = Buffer.alloc(80 * 25 * 2);
  for (let i = 0; i < 80 * 25; i++) {
    cells[2 * i] = 0x21 + ((i * 7 + seed) % 94);
    cells[2 * i + 1] = 1 + ((i + seed) % 0x7E);
  }
  return cells;
}

test('Play plays the chosen file as the native playback shows it, and Esc after it brings the menu back', async (t) => {
  const folder = scratchFolder(t);
  const files = [{ name: 'ONE.BIN', data: binaryText(1) }, { name: 'TWO.BIN', data: binaryText(2) }];
  for (const { name, data } of files) {
    writeFileSync(join(folder, name), data);
  }
  const play = ['--play', '--baud', '0'];
  const alone = runHeadless([...NATIVE, ...play], 'snap key:x', join(folder, 'TWO.BIN'), join(folder, 'alone'));
  const chosen = runHeadless([...NATIVE, ...play, '--match', 'TWO.BIN'], 'snap key:x', folder, join(folder, 'chosen'));
  for (const run of [alone, chosen]) {
    assert.equal(run.status, 0, run.stderr);
  }
  assert.ok(alone.files.get('0001.png').equals(chosen.files.get('0001.png')));

  const { page, errors } = await openPage(t, `${await servePage(t, WEB_BUILD)}?baud=0`);
  await settle(page);
  await goOn(page);
  // The file highlighted in the menu is the one Play plays.
  await dropFiles(page, files);
  await settle(page);
  await goOn(page);
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => window.packview.place && window.packview.place.entry === 2);
  await page.locator('#play').click();
  await settle(page);
  assert.equal(await differingPixels(page, chosen.files.get('0001.png')), 0, 'the chosen file played');
  assert.match(page.url(), /[?&]file=TWO\.BIN&play$/);
  assert.match(await page.locator('#now').textContent(), /^Playing TWO\.BIN/);
  // A key at the end leaves the playback; the menu comes back.
  await goOn(page);
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.packview.state === 'ended');
  await page.waitForFunction(() => window.packview.state === 'running', null, { timeout: 10000 });
  await settle(page);
  assert.doesNotMatch(page.url(), /play/);
  await goOn(page);
  assert.deepEqual(errors, []);
});

// The speed of ?baud= goes through the program's own command line, which refuses one too fast.
test('?baud= is read by the command line\'s parser', async (t) => {
  const { page } = await openPage(t, `${await servePage(t, WEB_BUILD)}?baud=99999999`);
  await settle(page);
  await goOn(page);
  await page.locator('#play').click();
  await page.waitForFunction(() => window.packview.state === 'refused');
  assert.match(await page.locator('#status').textContent(), /^packview: --baud takes bits a second from 0 \(at once\) to \d+, not '99999999'/);
});
