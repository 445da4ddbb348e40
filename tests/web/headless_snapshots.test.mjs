// The WebAssembly build under node runs packview's own command line: the same key script gives
// byte for byte the same JSON snapshots and exit status as the native build, over a folder pack,
// a ZIP of it (read by fflate, which the WebAssembly build reads ZIPs with) and one art file.
import assert from 'node:assert/strict';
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

// The native reader shows the members before the damage; the WebAssembly build's (fflate, which
// needs the ZIP's directory at its end) refuses the archive, saying why.
test('a truncated ZIP: natively the members before the damage, under node refused before the program starts', (t) => {
  const folder = scratchFolder(t);
  const whole = zipArchive(sampleFiles());
  const archive = join(folder, 'CUT.ZIP');
  writeFileSync(archive, whole.subarray(0, Math.floor(whole.length / 2)));
  const [native, web] = bothRuns(t, archive, 'snap');
  assert.equal(native.status, 124, native.stderr);
  assert.match(native.stderr, /^packview: .*CUT\.ZIP: left out \S+ and what follows: /);
  assert.equal(web.status, 2);
  assert.match(web.stderr, /^packview: .*CUT\.ZIP: it is damaged or cut short \(no central directory\)\n$/);
  assert.equal(web.files.size, 0);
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
