// What the tests of the page in Chromium share: the browser, a page whose errors are collected,
// drops, the program held at its idle points, and pictures compared pixel for pixel.
import { after, before } from 'node:test';

import { chromium } from 'playwright-core';

import { CHROMIUM_ARGS, chromiumPath } from './browser.mjs';

let browser;
before(async () => {
  browser = await chromium.launch({ executablePath: chromiumPath(), args: CHROMIUM_ARGS });
});
after(async () => { await browser?.close(); });

// A page whose console errors and uncaught exceptions are collected; `options` are the context's
// (viewport, hasTouch, ...). Every request to another origin is refused and listed in `outside`.
export async function openPage(t, address, options = {}) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1000 }, ...options });
  t.after(() => context.close());
  const origin = new URL(address).origin;
  const outside = [];
  await context.route((url) => url.origin !== origin, (route) => {
    outside.push(route.request().url());
    return route.abort();
  });
  const page = await context.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') {
      errors.push({ text: message.text(), from: message.location().url });
    }
  });
  page.on('pageerror', (failure) => errors.push({ text: failure.message, from: 'an uncaught exception' }));
  await page.goto(address);
  return { context, page, errors, outside };
}

// Drops files on the page as a user's drag and drop does: one drop event with a DataTransfer.
export async function dropFiles(page, files) {
  const payload = files.map(({ name, data }) => ({ name, bytes: [...data] }));
  await page.evaluate((dropped) => {
    const transfer = new DataTransfer();
    for (const { name, bytes } of dropped) {
      transfer.items.add(new File([new Uint8Array(bytes)], name));
    }
    document.querySelector('main').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, payload);
}

// How many of the canvas's pixels differ from the PNG's (both read back in the page).
export function differingPixels(page, png) {
  return page.evaluate(async (base64) => {
    const picture = new Image();
    picture.src = `data:image/png;base64,${base64}`;
    await picture.decode();
    const canvas = document.querySelector('canvas');
    if (picture.width !== canvas.width || picture.height !== canvas.height) {
      return `size ${canvas.width}x${canvas.height}, picture ${picture.width}x${picture.height}`;
    }
    const scratch = new OffscreenCanvas(picture.width, picture.height).getContext('2d');
    scratch.drawImage(picture, 0, 0);
    const want = scratch.getImageData(0, 0, picture.width, picture.height).data;
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let differing = 0;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== shown[i] || want[i + 1] !== shown[i + 1] || want[i + 2] !== shown[i + 2]) {
        differing++;
      }
    }
    return differing;
  }, png.toString('base64'));
}

// How many pixels of two PNGs differ, or what differs in their sizes (read in the page).
export function differingPictures(page, first, second) {
  return page.evaluate(async ([a, b]) => {
    const pixels = async (base64) => {
      const picture = new Image();
      picture.src = `data:image/png;base64,${base64}`;
      await picture.decode();
      const scratch = new OffscreenCanvas(picture.width, picture.height).getContext('2d');
      scratch.drawImage(picture, 0, 0);
      return { width: picture.width, height: picture.height, data: scratch.getImageData(0, 0, picture.width, picture.height).data };
    };
    const [one, two] = [await pixels(a), await pixels(b)];
    if (one.width !== two.width || one.height !== two.height) {
      return `${one.width}x${one.height} and ${two.width}x${two.height}`;
    }
    let count = 0;
    for (let i = 0; i < one.data.length; i += 4) {
      if (one.data[i] !== two.data[i] || one.data[i + 1] !== two.data[i + 1] || one.data[i + 2] !== two.data[i + 2]) {
        count++;
      }
    }
    return count;
  }, [first.toString('base64'), second.toString('base64')]);
}

// The canvas as a PNG.
export async function canvasPng(page) {
  const base64 = await page.evaluate(() => document.querySelector('canvas').toDataURL('image/png').split(',')[1]);
  return Buffer.from(base64, 'base64');
}

// Waits until the program waits for a key with none pending; it is held there.
export const settle = (page) => page.evaluate(() => window.packview.nextIdle());
export const goOn = (page) => page.evaluate(() => window.packview.resume());
// Lets a held program go on and holds it again at its next idle point, asked for before it goes
// on: a key pressed while it was held is there as it goes on, as a key script's key is, so no
// frame of its own (the panel's ticker) passes between, however slowly the key would have come.
export const goOnToNextIdle = (page) => page.evaluate(() => {
  const next = window.packview.nextIdle();
  window.packview.resume();
  return next;
});
// Clicks the element of `selector` and holds the program at its first idle point after the click
// (a run the click starts included), asked for before the click.
export const clickToNextIdle = (page, selector) => page.evaluate((chosen) => {
  const next = window.packview.nextIdle();
  document.querySelector(chosen).click();
  return next;
}, selector);
// Waits until the program stands at `place` ({entry, viewing}), running.
export const reach = (page, place) => page.waitForFunction((want) => {
  const now = window.packview.place;
  return window.packview.state === 'running' && now && now.entry === want.entry && now.viewing === want.viewing;
}, place, { timeout: 20000 });
