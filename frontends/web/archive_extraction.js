// The archives of the WebAssembly builds: read with libarchive compiled to WebAssembly (the npm
// package libarchive.js, which runs it in a worker), their regular members held here for
// frontends/web/extracted_archive_source.cpp to list and read. Prepended to the module's code
// (--pre-js): `Module` is the running module and FS its file system.
//
// A ZIP, the kind most packs come as, is read with the small inflater fflate (fflate/ beside this
// script); libarchive.js (1 MB) is loaded the first time a pack is an archive of another kind:
// from the page's libarchive/ folder in a browser, from the one beside this script under node. A
// page may set Module.packviewLoadArchives to a function that resolves to libarchive.js's Archive
// class, and Module.packviewLoadZip to one that resolves to fflate.
Module.packviewArchives = {
  held: new Map(),
  stops: new Map(),
  next: 1,
  refusal: '',
  unrecognised: false,
  // frontends/web/extracted_archive_source.cpp's kinds of entry.
  kinds: { FILE: 0, DIR: 1, SYMBOLIC_LINK: 2, BAD: 4 },

  async loadLibrary() {
    if (Module.packviewLoadArchives) {
      return Module.packviewLoadArchives();
    }
    if (ENVIRONMENT_IS_NODE) {
      const place = require('path').join(__dirname, 'libarchive', 'libarchive-node.mjs');
      return (await import(require('url').pathToFileURL(place).href)).Archive;
    }
    return (await import(new URL('libarchive/libarchive.js', document.baseURI).href)).Archive;
  },

  async loadZip() {
    if (Module.packviewLoadZip) {
      return Module.packviewLoadZip();
    }
    if (ENVIRONMENT_IS_NODE) {
      return require(require('path').join(__dirname, 'fflate', 'index.js'));
    }
    if (!self.fflate) {
      await new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = new URL('fflate/index.js', document.baseURI).href;
        script.onload = resolve;
        script.onerror = () => reject(new Error('cannot load the ZIP reader'));
        document.head.append(script);
      });
    }
    return self.fflate;
  },

  // The entries of a ZIP's central directory: {name, size (stated, expanded), encrypted}, or
  // null when it has none that can be read (a cut or damaged archive).
  zipDirectory(data) {
    const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
    let end = data.length - 22;
    while (end >= 0 && view.getUint32(end, true) !== 0x06054B50) {
      if (data.length - end > 65557) {
        return null;
      }
      --end;
    }
    if (end < 0) {
      return null;
    }
    const count = view.getUint16(end + 10, true);
    let at = view.getUint32(end + 16, true);
    const entries = [];
    for (let i = 0; i < count; ++i) {
      if (at + 46 > data.length || view.getUint32(at, true) !== 0x02014B50) {
        return null;
      }
      const nameLength = view.getUint16(at + 28, true);
      entries.push({ encrypted: (view.getUint16(at + 8, true) & 1) !== 0, size: view.getUint32(at + 24, true),
        folder: data[at + 46 + nameLength - 1] === 0x2F });
      at += 46 + nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    }
    return entries;
  },

  // A ZIP read with fflate, bounded by its directory's stated sizes before anything is expanded
  // (fflate expands a member into a buffer of its stated size, never more): entries as open()
  // keeps them, or a refusal.
  async openZip(data, entriesMax, bytesMax, tooBig) {
    this.unrecognised = false;
    const directory = this.zipDirectory(data);
    if (directory === null) {
      return this.walkZip(data, entriesMax, bytesMax, tooBig, await this.loadZip());
    }
    if (directory.length > entriesMax) {
      return { refusal: `it holds more than ${entriesMax} entries` };
    }
    if (directory.filter((entry) => !entry.folder).reduce((sum, entry) => sum + entry.size, 0) > bytesMax) {
      return { refusal: tooBig };
    }
    if (directory.some((entry) => entry.encrypted)) {
      return { refusal: 'it holds encrypted files' };
    }
    const fflate = await this.loadZip();
    const entries = [];
    const members = fflate.unzipSync(data, {
      filter: (entry) => {
        entries.push(entry.name);
        return true;
      },
    });
    return {
      entries: entries.map((name) => (name.endsWith('/') ? { kind: this.kinds.DIR, path: name, data: new Uint8Array(0) }
        : { kind: this.kinds.FILE, path: name, data: members[name] || new Uint8Array(0) })),
    };
  },

  // A ZIP without its directory (cut short, as a download can be): read from its start, header
  // by header, up to the damage, as the native reader reads it, with the same words for where it
  // ends. {entries, stop: {path (the member the reading ended in, or null), reason}} as openZip
  // gives them, a member that cannot be read an entry of kind BAD with its reason.
  walkZip(data, entriesMax, bytesMax, tooBig, fflate) {
    const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
    const LOCAL_HEADER = 0x04034B50;
    const DIRECTORY_HEADER = 0x02014B50;
    const entries = [];
    let expanded = 0;
    let at = 0;
    const ended = (reason, path = null) => ({ entries, stop: { path, reason } });
    for (;;) {
      if (data.length - at < 4) {
        return ended('unreadable archive');
      }
      const signature = view.getUint32(at, true);
      if (signature === DIRECTORY_HEADER) {
        return { entries, stop: null };
      }
      if (signature !== LOCAL_HEADER) {
        return ended('Truncated ZIP file header');
      }
      if (at + 30 > data.length) {
        return ended('Truncated ZIP file header');
      }
      const flags = view.getUint16(at + 6, true);
      const method = view.getUint16(at + 8, true);
      const packed = view.getUint32(at + 18, true);
      const size = view.getUint32(at + 22, true);
      const nameLength = view.getUint16(at + 26, true);
      const begins = at + 30 + nameLength + view.getUint16(at + 28, true);
      if (begins > data.length) {
        return ended('Truncated ZIP file header');
      }
      const path = fflate.strFromU8(data.subarray(at + 30, at + 30 + nameLength), (flags & 0x800) === 0);
      if (entries.length === entriesMax) {
        return { refusal: `it holds more than ${entriesMax} entries` };
      }
      if ((flags & 8) !== 0) {
        // The sizes follow the data, which cannot be found without the directory.
        return ended('its sizes follow its data, and the ZIP has no directory', path);
      }
      if (begins + packed > data.length) {
        return ended(method === 0 ? 'Truncated ZIP file data' : 'ZIP decompression failed (-5)', path);
      }
      const stored = data.subarray(begins, begins + packed);
      at = begins + packed;
      if (path.endsWith('/')) {
        entries.push({ kind: this.kinds.DIR, path, data: new Uint8Array(0) });
        continue;
      }
      if ((flags & 1) !== 0) {
        entries.push({ kind: this.kinds.BAD, path, reason: 'encrypted', data: new Uint8Array(0) });
        continue;
      }
      if (expanded + size > bytesMax) {
        return ended(tooBig);
      }
      expanded += size;
      let member;
      try {
        member = method === 0 ? stored.slice() : method === 8 ? fflate.inflateSync(stored, { out: new Uint8Array(size) }) : null;
      } catch (failure) {
        member = null;
      }
      if (member === null || member.length !== size) {
        entries.push({ kind: this.kinds.BAD, path, reason: method === 0 || method === 8 ? 'ZIP decompression failed'
          : `its compression (method ${method}) is not read here`, data: new Uint8Array(0) });
        continue;
      }
      entries.push({ kind: this.kinds.FILE, path, data: member });
    }
  },

  // Reads the archive at `path` of the module's file system through: a handle, or 0 with
  // this.refusal set, and this.unrecognised when no entry could be listed (no archive format was
  // found, or the archive failed at its start: the library does not tell the two apart). Refused before
  // anything is expanded when it has more than entriesMax entries or its regular members' stated
  // sizes add up to more than bytesMax (tooBig says so).
  async open(path, entriesMax, bytesMax, tooBig) {
    let archive = null;
    this.unrecognised = true;
    try {
      const data = FS.readFile(path);
      if (data[0] === 0x50 && data[1] === 0x4B && ((data[2] === 3 && data[3] === 4) || (data[2] === 5 && data[3] === 6))) {
        const zip = await this.openZip(data, entriesMax, bytesMax, tooBig);
        if (zip.refusal) {
          return this.refuse(zip.refusal);
        }
        return this.hold(zip.entries, zip.stop);
      }
      const Archive = await this.loadLibrary();
      archive = await Archive.open(new Blob([data]));
      // The worker's own entry list, in the archive's order, with every kind of entry and each
      // size as its header gives it; nothing is decompressed yet.
      // The library lists nothing, without a failure, for a file it cannot read at all.
      const listed = await archive.client.listFiles();
      this.unrecognised = listed.length === 0;
      if (listed.length > entriesMax) {
        return this.refuse(`it holds more than ${entriesMax} entries`);
      }
      const stated = listed.filter((entry) => entry.type === 'FILE')
        .reduce((sum, entry) => sum + (entry.size > 0 ? entry.size : 0), 0);
      if (stated > bytesMax) {
        return this.refuse(tooBig);
      }
      if (await archive.hasEncryptedData()) {
        return this.refuse('it holds encrypted files');
      }
      const entries = (await archive.client.extractFiles()).map((entry) => ({
        kind: entry.type in this.kinds ? this.kinds[entry.type] : 3,
        path: entry.path,
        data: entry.fileData || new Uint8Array(0),
      }));
      return this.hold(entries);
    } catch (failure) {
      return this.refuse(String(failure && failure.message ? failure.message : failure));
    } finally {
      if (archive) {
        await archive.close();
      }
    }
  },

  // `stop`: where the reading ended before the archive's end ({path, reason}), or nothing.
  hold(entries, stop = null) {
    const handle = this.next++;
    this.held.set(handle, entries);
    this.stops.set(handle, stop);
    return handle;
  },

  refuse(reason) {
    // Text from inside an archive may reach a terminal: controls and non-ASCII become '?'.
    this.refusal = reason.replace(/[^\x20-\x7e]/g, '?');
    return 0;
  },

  entries(handle) { return this.held.get(handle).length; },
  kind(handle, entry) { return this.held.get(handle)[entry].kind; },
  path(handle, entry) { return this.held.get(handle)[entry].path; },
  size(handle, entry) { return this.held.get(handle)[entry].data.length; },

  // Copies the member's bytes from `position` into `into`: how many there were.
  read(handle, entry, position, into) {
    const data = this.held.get(handle)[entry].data;
    const part = data.subarray(Math.min(position, data.length), Math.min(position + into.length, data.length));
    into.set(part);
    return part.length;
  },

  // A member that cannot be read: why.
  reason(handle, entry) { return this.held.get(handle)[entry].reason; },
  // Where the reading ended early: in which member ('' between members) and why; '' for no stop.
  stopPath(handle) { const stop = this.stops.get(handle); return stop && stop.path ? stop.path : ''; },
  stopReason(handle) { const stop = this.stops.get(handle); return stop ? stop.reason : ''; },

  close(handle) {
    this.held.delete(handle);
    this.stops.delete(handle);
  },
};
