// What the tests of the WebAssembly build share: where the builds are, running packview headless
// natively and under node, archives made in memory.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateRawSync } from 'node:zlib';

function required(name) {
  const value = process.env[name];
  if (!value) {
    throw new Error(`${name} is not set (the build gives it to the test)`);
  }
  return value;
}

export const NATIVE_BINARY = required('PACKVIEW_BINARY');
export const WEB_BUILD = required('PACKVIEW_WEB_BUILD');
export const SOURCE_DIR = required('PACKVIEW_SOURCE_DIR');
export const SAMPLES = join(SOURCE_DIR, 'samples');
export const NODE_RUNNER = join(WEB_BUILD, 'packview-headless.js');

export function scratchFolder(t) {
  const folder = mkdtempSync(join(tmpdir(), 'packview-web-'));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  return folder;
}

// The sample pack's files, as a folder pack lists them.
export function sampleFiles() {
  return readdirSync(SAMPLES).filter((name) => name.endsWith('.LIT')).sort()
    .map((name) => ({ name, data: readFileSync(join(SAMPLES, name)) }));
}

// One headless run: its exit status, output and snapshot files (name -> bytes).
export function runHeadless(command, keys, pack, snapshots) {
  const run = spawnSync(command[0], [...command.slice(1), '--headless', '--keys', keys, '--snapshots', snapshots, pack],
    { encoding: 'utf8', timeout: 60000 });
  const files = new Map();
  if (existsSync(snapshots)) {
    for (const name of readdirSync(snapshots).sort()) {
      files.set(name, readFileSync(join(snapshots, name)));
    }
  }
  return { status: run.status, stdout: run.stdout, stderr: run.stderr, files };
}

export const NATIVE = [NATIVE_BINARY];
export const UNDER_NODE = [process.execPath, NODE_RUNNER];

// --- ZIP archives, written here so that a test holds exactly the bytes it means -----------------

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) {
    c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  }
  return c >>> 0;
});

function crc32(data) {
  let c = 0xFFFFFFFF;
  for (const byte of data) {
    c = CRC_TABLE[(c ^ byte) & 0xFF] ^ (c >>> 8);
  }
  return (c ^ 0xFFFFFFFF) >>> 0;
}

// A ZIP of the members ({name, data, stored}), each deflated unless stored is set.
export function zipArchive(members) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const { name, data, stored } of members) {
    const packed = stored ? data : deflateRawSync(data, { level: 9 });
    const fileName = Buffer.from(name, 'latin1');
    const fields = (header) => {
      header.writeUInt16LE(20, 4);          // version needed (central: made by)
      header.writeUInt16LE(0, 6);
      header.writeUInt16LE(stored ? 0 : 8, 8);  // stored or deflated
      header.writeUInt32LE(0, 10);          // time and date
      header.writeUInt32LE(crc32(data), 14);
      header.writeUInt32LE(packed.length, 18);
      header.writeUInt32LE(data.length, 22);
      header.writeUInt16LE(fileName.length, 26);
    };
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034B50, 0);
    fields(local);
    locals.push(local, fileName, packed);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014B50, 0);
    central.writeUInt16LE(20, 4);
    fields(central.subarray(2));
    central.writeUInt32LE(offset, 42);
    centrals.push(central, fileName);
    offset += local.length + fileName.length + packed.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054B50, 0);
  end.writeUInt16LE(members.length, 8);
  end.writeUInt16LE(members.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

