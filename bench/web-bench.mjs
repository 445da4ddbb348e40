// The page's figures, as rows of bench/run-all's table: the sizes of the program as the browser
// fetches it (gzip -9), the first frame after the load event in headless Chromium, and the
// processor time of the whole browser while the page waits in the menu and while it shows a file.
//   node bench/web-bench.mjs BUILD_WEB
// The idle rows set the page beside the same browser showing an empty page for as long: what a
// browser takes by itself.
import { readFileSync, readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { CHROMIUM_ARGS, chromiumPath, servePage } from '../tests/web/browser.mjs';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const build = process.argv[2];
const IDLE_SECONDS = 10;
const LOADS = 15;
const CLOCK_TICKS = 100;  // of /proc/PID/stat, per second

function row(...cells) { console.log(`| ${cells.join(' | ')} |`); }

function gzipped(name) {
  return gzipSync(readFileSync(join(build, name)), { level: 9 }).length;
}

const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

// Processor time (user + system, clock ticks) of a process and every one below it.
function treeTicks(root) {
  const parents = new Map();
  const ticks = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) {
      continue;
    }
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  let total = 0;
  for (const [pid, own] of ticks) {
    for (let at = pid; at; at = parents.get(at)) {
      if (at === root) {
        total += own;
        break;
      }
    }
  }
  return total;
}

async function percentOfCore(pid, seconds) {
  const before = treeTicks(pid);
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  return ((treeTicks(pid) - before) / CLOCK_TICKS / seconds) * 100;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const wasm = gzipped('packview.wasm');
const js = gzipped('packview.js');
row('The page: packview.wasm, gzip -9', kb(wasm), '—', '—', '≤ 100 KB', wasm <= 100 * 1024 ? 'met' : `missed by ${kb(wasm - 100 * 1024)}`);
row('The page: packview.js, gzip -9 (libarchive.js aside, loaded with the first archive)', kb(js), '—', '—', '≤ 40 KB',
  js <= 40 * 1024 ? 'met' : `missed by ${kb(js - 40 * 1024)}`);

const after = [];
const test = { after: (f) => after.push(f) };
const address = await servePage(test, build);
const server = await chromium.launchServer({ executablePath: chromiumPath(), args: CHROMIUM_ARGS });
const browser = await chromium.connect(server.wsEndpoint());
const pid = server.process().pid;
try {
  const firsts = [];
  const fromStart = [];
  for (let i = 0; i < LOADS; i++) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(address);
    await page.waitForFunction(() => window.packview.timings.firstFrame !== null && window.packview.timings.load !== null);
    const { load, firstFrame } = await page.evaluate(() => window.packview.timings);
    firsts.push(firstFrame - load);
    fromStart.push(firstFrame);
    await context.close();
  }
  const first = median(firsts);
  // The load event comes once the page's own scripts are in; the navigation's start is said beside
  // it, so that a later load event cannot make the figure look better than the wait a visitor has.
  row(`The page: first frame after the load event, headless Chromium, sample pack (median of ${LOADS} loads; slowest ${Math.max(...firsts).toFixed(0)} ms; ${median(fromStart).toFixed(0)} ms after the navigation's start)`,
    `${first.toFixed(0)} ms`, '—', '—', '≤ 150 ms', first <= 150 ? 'met' : `missed by ${(first - 150).toFixed(0)} ms`);

  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(address);
  await page.evaluate(() => window.packview.nextIdle());
  await page.evaluate(() => window.packview.resume());
  await page.waitForTimeout(2000);
  const menu = await percentOfCore(pid, IDLE_SECONDS);
  // LONGSCRL.LIT, the third file, with its panel's animation.
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await page.evaluate(() => window.packview.nextIdle());
  await page.evaluate(() => window.packview.resume());
  await page.waitForTimeout(2000);
  const viewer = await percentOfCore(pid, IDLE_SECONDS);
  await page.goto('about:blank');
  await page.waitForTimeout(2000);
  const blank = await percentOfCore(pid, IDLE_SECONDS);
  const peer = `an empty page ${blank.toFixed(1)} %`;
  // The menu's goal is the empty page's figure of the same run and one point.
  const menuGoal = blank + 1;
  row(`The page: idle CPU, menu waiting for a key (the whole browser, ${IDLE_SECONDS} s)`, `${menu.toFixed(1)} % of a core`, peer, '—',
    `≤ the empty page + 1 point (${menuGoal.toFixed(1)} %)`, menu <= menuGoal ? 'met' : `missed by ${(menu - menuGoal).toFixed(1)} points`);
  row(`The page: idle CPU, viewer showing LONGSCRL.LIT (the whole browser, ${IDLE_SECONDS} s)`, `${viewer.toFixed(1)} % of a core`, peer, '—',
    '≤ 5 %', viewer <= 5 ? 'met' : `missed by ${(viewer - 5).toFixed(1)} points`);
  await context.close();
} finally {
  await browser.close();
  await server.close();
  after.forEach((f) => f());
}
