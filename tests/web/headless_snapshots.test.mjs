// The WebAssembly build under node runs packview's own command line: the same key script gives
// byte for byte the same JSON snapshots and exit status as the native build, over a folder pack,
// a ZIP of it (read by fflate, which the WebAssembly build reads ZIPs with) and one art file.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { NATIVE, SAMPLES, SOURCE_DIR, UNDER_NODE, runHeadless, sampleFiles, scratchFolder, zipArchive } from './support.mjs';

// Every key of the menu and the viewer, the timed snapshots mid-fade and mid-slide included.
const SCRIPT = 'snap@300 snap@1200 snap Down snap PgDn snap Enter snap Down Down snap PgDn snap End snap Up snap Home snap '
  + 'Esc snap End snap Enter snap Esc snap Up Up snap Esc';

function assertSameRuns(native, web) {
  assert.equal(web.status, native.status, `exit status: ${web.stderr}`);
  assert.equal(web.stdout, native.stdout);
  assert.equal(web.stderr, native.stderr);
  const jsonOf = (run) => [...run.files.keys()].filter((name) => name.endsWith('.json'));
  assert.deepEqual(jsonOf(web), jsonOf(native));
  assert.ok(jsonOf(native).length >= 10, `snapshots taken: ${jsonOf(native)}`);
  for (const name of jsonOf(native)) {
    assert.ok(web.files.get(name).equals(native.files.get(name)), `${name} differs`);
  }
}

function bothRuns(t, pack, keys = SCRIPT) {
  const folder = scratchFolder(t);
  return [runHeadless(NATIVE, keys, pack, join(folder, 'native')), runHeadless(UNDER_NODE, keys, pack, join(folder, 'web'))];
}

test('the sample pack as a folder', (t) => {
  const [native, web] = bothRuns(t, SAMPLES);
  assert.equal(native.status, 0);
  assertSameRuns(native, web);
});

test('the sample pack as a ZIP, in folders and with hidden members', (t) => {
  const folder = scratchFolder(t);
  // Members at any depth are named by their base names; a hidden one stays out.
  const members = sampleFiles().map(({ name, data }, i) => ({ name: i % 2 ? `art/${name}` : name, data }));
  members.push({ name: 'art/.HIDDEN.LIT', data: Buffer.from('hidden') });
  const archive = join(folder, 'SAMPLES.ZIP');
  writeFileSync(archive, zipArchive(members));
  const [native, web] = bothRuns(t, archive);
  assert.equal(native.status, 0);
  assertSameRuns(native, web);
});

test('one art file', (t) => {
  const [native, web] = bothRuns(t, join(SAMPLES, 'ICECOLOR.LIT'), 'snap Enter snap End snap Esc snap Esc');
  assert.equal(native.status, 0);
  assert.equal(web.status, native.status);
  for (const [name, bytes] of native.files) {
    if (name.endsWith('.json')) {
      assert.ok(web.files.get(name).equals(bytes), `${name} differs`);
    }
  }
});

// A ZIP cut short, as a download can be: the members before the damage and the same words for
// where it is, natively and in the WebAssembly build (whose ZIP reader reads the local headers when
// the directory at the end is gone), wherever the cut falls.
test('a ZIP cut short: the same members and the same line on both, wherever it is cut', (t) => {
  const folder = scratchFolder(t);
  const members = sampleFiles().map((member, i) => ({ ...member, stored: i === 2 }));
  const whole = zipArchive(members);
  // Where each member's header and data begin.
  const headers = [];
  for (let at = 0; headers.length < members.length; at += 1) {
    if (whole.readUInt32LE(at) === 0x04034B50) {
      const begins = at + 30 + whole.readUInt16LE(at + 26);
      headers.push({ at, begins, ends: begins + whole.readUInt32LE(at + 18) });
      at = headers.at(-1).ends - 1;
    }
  }
  const directory = headers.at(-1).ends;
  const cuts = [
    [headers[0].at + 10, /^packview: \S+: Truncated ZIP file header\n$/],
    [(headers[0].begins + headers[0].ends) >> 1, /^packview: \S+: CURSOR\.LIT: ZIP decompression failed \(-5\)\n$/],
    [headers[1].at + 2, /^packview: \S+: left out what follows CURSOR\.LIT: unreadable archive\n/],
    [headers[1].at + 20, /^packview: \S+: left out what follows CURSOR\.LIT: Truncated ZIP file header\n/],
    [(headers[2].begins + headers[2].ends) >> 1, /^packview: \S+: left out LONGSCRL\.LIT and what follows: Truncated ZIP file data\n/],
    [(headers[3].begins + headers[3].ends) >> 1, /^packview: \S+: left out TINY\.LIT and what follows: ZIP decompression failed \(-5\)\n/],
    [directory + 30, /^CURSOR\.LIT/],
  ];
  for (const [cut, native] of cuts) {
    const archive = join(folder, `CUT${cut}.ZIP`);
    writeFileSync(archive, whole.subarray(0, cut));
    const [natively, web] = [NATIVE, UNDER_NODE].map((command) =>
      spawnSync(command[0], [...command.slice(1), '--list', archive], { encoding: 'utf8', timeout: 60000 }));
    assert.match(natively.stderr + natively.stdout, native, `cut at ${cut}`);
    assert.equal(web.status, natively.status, `cut at ${cut}: ${web.stderr}`);
    assert.equal(web.stderr, natively.stderr, `cut at ${cut}`);
    assert.equal(web.stdout, natively.stdout, `cut at ${cut}`);
  }
  // And the viewer over one cut in a member: the same screens.
  const archive = join(folder, 'CUT.ZIP');
  writeFileSync(archive, whole.subarray(0, (headers[3].begins + headers[3].ends) >> 1));
  const [native, web] = bothRuns(t, archive, 'snap End snap Enter snap Esc snap Esc');
  assert.equal(native.status, 0, native.stderr);
  assert.match(native.stderr, /left out TINY\.LIT and what follows/);
  assert.equal([...native.files.keys()].filter((name) => name.endsWith('.json')).length, 4);
  assert.equal(web.status, native.status, web.stderr);
  assert.equal(web.stderr, native.stderr);
  for (const [name, bytes] of native.files) {
    if (name.endsWith('.json')) {
      assert.ok(web.files.get(name).equals(bytes), `${name} differs`);
    }
  }
});

// A picture dropped as a pack: no trap of the WebAssembly, the native message.
test('a picture is no art file or archive to both', (t) => {
  const [native, web] = bothRuns(t, join(SOURCE_DIR, 'docs', 'pictures', 'menu.png'), 'snap');
  assert.equal(native.status, 1);
  assert.equal(web.status, native.status);
  assert.match(native.stderr, /menu\.png: not an art file or archive\n$/);
  assert.equal(web.stderr, native.stderr);
});

test('a file of no archive format is one art file to both', (t) => {
  const folder = scratchFolder(t);
  const noise = join(folder, 'NOISE.ZIP');
  writeFileSync(noise, Buffer.from(Array.from({ length: 4096 }, (_, i) => 32 + ((i * 7919) % 95))));
  const [native, web] = bothRuns(t, noise, 'snap Enter snap Esc snap Esc');
  assert.equal(native.status, 0, native.stderr);
  assert.equal(web.status, native.status, web.stderr);
  for (const [name, bytes] of native.files) {
    if (name.endsWith('.json')) {
      assert.ok(web.files.get(name).equals(bytes), `${name} differs`);
    }
  }
});

test('a playback, paused, sped up, slowed down and ended, the same on both', (t) => {
  const folder = scratchFolder(t);
  const file = join(SOURCE_DIR, 'tests', 'fixtures', 'animations', 'REDRAW.ANS');
  const keys = 'snap@0 snap@100 snap@300 snap@700 snap@1500 Space wait:400 snap Space key:+ wait:600 snap key:- key:- wait:600 snap Enter snap key:x';
  const play = ['--play', '--baud', '2400'];
  const native = runHeadless([...NATIVE, ...play], keys, file, join(folder, 'native'));
  const web = runHeadless([...UNDER_NODE, ...play], keys, file, join(folder, 'web'));
  assert.equal(native.status, 0, native.stderr);
  assertSameRuns(native, web);
});
