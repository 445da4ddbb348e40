// packview's page: runs the program (packview.js, packview.wasm) on a pack the user drops or
// picks, or that ?pack=URL names (a file of this site, or a folder URL ending in "/" that holds a
// pack.json list of its files); the bundled sample pack otherwise. Each run gets a fresh module
// instance, a fresh PC. The program draws into the canvas and reads its keys (frontends/web/
// web_host.cpp asks this page's side of the host, `packviewPage`, for both); before it starts it
// hands the page its session, and at its first idle point the pack's catalogue, which the page
// lists beside the canvas with each file's SAUCE record; the page follows where the program
// stands (the menu's entry, the file in view).
//
// The place is in the address: ?file=NAME while a file is viewed (?pack=... kept), &play while it
// plays; Back goes back to the menu, and a reload or a shared link opens the file again.
//
// For scripts and tests, window.packview offers:
//   nextIdle()  resolves once the program next waits for a key with none pending, and holds it
//               there with that moment's screen drawn, until resume(); fails when the program
//               ends or is refused first
//   resume()    lets a held program go on
//   open(files) runs a pack: one File (an art file or an archive) or several (a folder's files)
//   timings     {load, firstFrame}: performance.now() at the load event and at the first frame
//   state       'loading', 'running', 'ended' or 'refused'
//   place       {entry, viewing, playing}: the catalogue entry (from 1) highlighted or in view
//   catalogue   the pack's files as `packview --list --json` gives them, from the program's first
//               idle point on
'use strict';

(() => {
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const now = document.getElementById('now');
  // Opaque: the screen has no transparent pixels, and the browser composites it without blending.
  const context = canvas.getContext('2d', { alpha: false });

  // What packview_web_key gives for a key the program does not take.
  const QUEUE_EMPTY = -1;
  // How long the banner stays after the program has quit, before it starts again.
  const RESTART_MS = 1500;
  // Below this share of the room, whole multiples give way to a fractional scale.
  const WHOLE_SCALE_SHARE = 0.7;
  const SCREEN_ROWS = 25;
  // The menu's six rows on the screen (program/menu.h).
  const MENU_FIRST_ROW = 15;
  const MENU_ROWS = 6;
  // A tap moves less than this many CSS pixels.
  const TAP_SLOP = 10;

  const api = { state: 'loading', timings: { load: null, firstFrame: null }, place: null, catalogue: [] };
  window.packview = api;
  window.addEventListener('load', () => { api.timings.load = performance.now(); });

  // The program is compiled once; each run instantiates it anew. packview.js, whose
  // createPackview makes an instance, comes after this script.
  const compiled = WebAssembly.compileStreaming(fetch('packview.wasm'));
  const scripts = new Promise((resolve) => {
    if (document.readyState === 'loading') {
      document.addEventListener('DOMContentLoaded', resolve);
    } else {
      resolve();
    }
  });

  // Each message replaces the last.
  function say(text, refusal = false) {
    status.textContent = text;
    status.classList.toggle('refusal', refusal);
  }

  function announce(text) {
    now.textContent = text;
  }

  // The largest whole multiple of the picture that fits, in device pixels, so that every dot of
  // the VGA is a square of screen pixels; where that leaves much of the room empty (or the picture
  // does not fit at all), the largest scale that fits, sampled to the nearest pixel.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const room = canvas.parentElement.getBoundingClientRect();
    const fits = Math.min(room.width * ratio / canvas.width, room.height * ratio / canvas.height);
    const whole = Math.floor(fits);
    const scale = whole >= 1 && whole >= fits * WHOLE_SCALE_SHARE ? whole : fits;
    canvas.style.width = `${canvas.width * scale / ratio}px`;
    canvas.style.height = `${canvas.height * scale / ratio}px`;
  }
  window.addEventListener('resize', fitCanvas);

  // On a narrow screen the stage is as tall as the picture at the room's width.
  function sizeStage() {
    const stage = canvas.parentElement;
    if (window.matchMedia('(max-width: 800px)').matches) {
      stage.style.height = `${Math.round(stage.getBoundingClientRect().width * canvas.height / canvas.width)}px`;
    } else {
      stage.style.height = '';
    }
    fitCanvas();
  }
  window.addEventListener('resize', sizeStage);
  sizeStage();

  // The page's side of one running program.
  class PageSide {
    constructor(pack, run) {
      this.pack = pack;
      this.run = run;  // {open, play}: what the run was asked to show
      this.alive = true;
      this.keys = [];
      this.wake = null;
      this.release = null;  // resume() of a held program
      this.module = null;
      this.session = 0;
      this.place = null;
      this.catalogue = [];
    }

    takeKey() { return this.keys.length > 0 ? this.keys.shift() : QUEUE_EMPTY; }

    type(word) {
      this.keys.push(word);
      if (this.wake) {
        this.wake();
      }
    }

    // A program that has been replaced never wakes again.
    waitForKey(milliseconds) {
      return new Promise((resolve) => {
        if (!this.alive) {
          return;
        }
        const timer = setTimeout(() => { this.wake = null; resolve(); }, milliseconds);
        this.wake = () => { clearTimeout(timer); this.wake = null; resolve(); };
      });
    }

    sleep(milliseconds) {
      return new Promise((resolve) => { if (this.alive) { setTimeout(resolve, milliseconds); } });
    }

    holdAsked() { return this.alive && holds.length > 0; }

    hold() {
      follow(this);
      return new Promise((resolve) => {
        this.release = resolve;
        holds.splice(0).forEach((waiting) => waiting.resolve());
      });
    }

    // Puts the rectangle (x, y, w, h) of a picture of width x height RGBA pixels into the canvas.
    putImage(rgba, width, height, x, y, w, h) {
      if (!this.alive) {
        return;
      }
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        sizeStage();
      }
      const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
      context.putImageData(new ImageData(pixels, width, height), 0, 0, x, y, w, h);
      if (api.timings.firstFrame === null) {
        api.timings.firstFrame = performance.now();
      }
    }

    askForPaint(host) {
      requestAnimationFrame(() => {
        if (this.alive && api.state === 'running') {
          this.module._packview_web_paint(host);
          follow(this);
        }
      });
    }

    // The session whose place the page follows, as the program starts.
    started(session) {
      if (this.alive) {
        this.session = session;
      }
    }

    // The catalogue (JSON), at the program's first idle point: listed, and the place followed
    // again with it.
    listed(catalogue) {
      if (!this.alive) {
        return;
      }
      // A playback's catalogue is the one file it plays (--match): the pack's stays listed.
      this.catalogue = this.run.play && listedPack === this.pack ? listedCatalogue : JSON.parse(catalogue);
      api.catalogue = this.catalogue;
      showCatalogue(this);
      this.place = null;
      follow(this);
    }

    tell(text) {
      if (this.alive) {
        api.state = 'refused';
        say(text, true);
        giveUpHolds(text);
        // A shared link to a file the pack does not hold: the pack's menu.
        if (this.run.open && this.pack && / names no file /.test(text)) {
          setAddress({ pack: this.pack.address }, 'replace');
          run(this.pack, {}, { keepMessage: true });
        }
      }
    }

    note(text) {
      if (this.alive) {
        say(text);
      }
    }

    farewell(text) { this.farewellText = text; }

    stop() {
      this.alive = false;
      if (this.wake) {
        this.wake();
      }
    }
  }

  let running = null;
  // nextIdle() callers waiting for the next idle point of the program running then or next.
  const holds = [];
  // A program that ends or is refused reaches no idle point.
  function giveUpHolds(why) {
    holds.splice(0).forEach((waiting) => waiting.reject(new Error(why)));
  }

  async function instantiate(page) {
    const module = await compiled;
    await scripts;
    return createPackview({
      packviewPage: page,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance));
        return {};
      },
      print: (text) => { if (page.alive) { say(text); } },
      // The program's messages (its standard error) say why it cannot run.
      printErr: (text) => page.tell(text),
      onExit: (code) => {
        if (!page.alive || api.state === 'refused') {
          return;
        }
        api.state = 'ended';
        giveUpHolds(`the program ended with exit code ${code}`);
        const last = page.farewellText ? `${page.farewellText} ` : '';
        if (code !== 0) {
          say(`${last}packview ended (exit code ${code}). Choose a file, or drop or open another pack.`, true);
          return;
        }
        // Quit from the menu, or the end of a playback: the banner for a moment, then the menu.
        say(`${last}(starting again)`);
        setTimeout(() => {
          if (running === page) {
            if (page.run.play) {
              leaveAddress(page);
            }
            run(page.pack, {}, { keepMessage: true });
          }
        }, RESTART_MS);
      },
    });
  }

  // A name that stays one name in the module's file system.
  function plainName(name) {
    const plain = name.replace(/[/\\]/g, '_');
    return plain === '' || plain === '.' || plain === '..' ? 'pack' : plain;
  }

  // --- The address ---------------------------------------------------------------------------

  function addressOf() {
    const query = new URLSearchParams(location.search);
    return { pack: query.get('pack'), file: query.get('file'), play: query.has('play') };
  }

  // Sets the address to {pack, file, play}, pushing a history entry or replacing the current one;
  // the other parameters (font-width, baud) stay.
  function setAddress({ pack = null, file = null, play = false }, how) {
    const query = new URLSearchParams(location.search);
    for (const [key, value] of [['pack', pack], ['file', file]]) {
      if (value) {
        query.set(key, value);
      } else {
        query.delete(key);
      }
    }
    query.delete('play');
    if (play) {
      query.set('play', '');
    }
    const search = query.toString().replace(/play=(&|$)/, 'play$1');
    const url = `${location.pathname}${search ? `?${search}` : ''}`;
    if (url === `${location.pathname}${location.search}`) {
      return;
    }
    if (how === 'push') {
      history.pushState({ pushed: true }, '', url);
    } else {
      history.replaceState(history.state, '', url);
    }
  }

  // Back to the pack's own address after a viewing or a playback ends inside the program: the
  // entry the page pushed is left as Back would leave it.
  function leaveAddress(page) {
    if (!addressOf().file) {
      return;
    }
    if (history.state && history.state.pushed) {
      history.back();
    } else {
      setAddress({ pack: page.pack.address }, 'replace');
    }
  }

  function entryText(entry) {
    const by = [entry.title, entry.author && `by ${entry.author}`, entry.group && `of ${entry.group}`].filter(Boolean).join(' ');
    return by ? `${entry.name}: ${by}` : entry.name;
  }

  // Follows the program: the entry the menu highlights or the file in view, announced, listed as
  // the current one, and in the address and the title.
  function follow(page) {
    if (!page.session) {
      return;
    }
    const where = page.module._packview_web_place(page.session);
    const place = { entry: Math.abs(where), viewing: where > 0, playing: Boolean(page.run.play) };
    if (page.run.play) {
      place.entry = Math.max(1, page.catalogue.findIndex((entry) => entry.name === page.run.play) + 1);
    }
    // A run that opens a file is in the menu only once it has viewed it.
    if (page.run.open && !page.seenView) {
      if (!place.viewing) {
        return;
      }
      page.seenView = true;
    }
    if (page.place && page.place.entry === place.entry && page.place.viewing === place.viewing) {
      return;
    }
    const wasViewing = page.place && page.place.viewing;
    page.place = place;
    api.place = place;
    const entry = page.catalogue[place.entry - 1];
    if (!entry) {
      return;
    }
    markCurrent(page, place.entry);
    if (place.playing) {
      announce(`Playing ${entryText(entry)}`);
      document.title = `${entry.title || entry.name} (playing) - packview`;
    } else if (place.viewing) {
      announce(`Viewing ${entryText(entry)}`);
      document.title = `${[entry.title || entry.name, entry.author].filter(Boolean).join(' by ')} - packview`;
      if (addressOf().file !== entry.name) {
        setAddress({ pack: page.pack.address, file: entry.name }, 'push');
      }
    } else {
      announce(entryText(entry));
      document.title = 'packview';
      if (wasViewing) {
        leaveAddress(page);
      }
    }
    backButton.disabled = !(place.viewing || place.playing);
  }

  // --- The list beside the canvas -------------------------------------------------------------

  const packName = document.getElementById('pack-name');
  const fileList = document.getElementById('files');
  const record = document.getElementById('record');
  const backButton = document.getElementById('back');
  const playButton = document.getElementById('play');
  const downloadButton = document.getElementById('download');
  const downloadGifButton = document.getElementById('download-gif');
  let listedPack = null;
  let listedCatalogue = [];

  function showCatalogue(page) {
    if (listedPack === page.pack && fileList.children.length === page.catalogue.length) {
      return;
    }
    listedPack = page.pack;
    listedCatalogue = page.catalogue;
    packName.textContent = `${page.pack.name} (${page.catalogue.length} ${page.catalogue.length === 1 ? 'file' : 'files'})`;
    fileList.replaceChildren(...page.catalogue.map((entry, i) => {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.entry = String(i + 1);
      const name = Object.assign(document.createElement('span'), { className: 'name', textContent: entry.name });
      const words = [entry.title, entry.author].filter(Boolean).join(', ');
      button.append(name, words ? ` ${words}` : '');
      button.addEventListener('click', () => openEntry(i + 1));
      item.append(button);
      return item;
    }));
    playButton.disabled = page.catalogue.length === 0;
    downloadButton.disabled = page.catalogue.length === 0;
    downloadGifButton.disabled = page.catalogue.length === 0;
    record.hidden = true;
  }

  function markCurrent(page, entryNumber) {
    for (const button of fileList.querySelectorAll('button')) {
      if (button.dataset.entry === String(entryNumber)) {
        button.setAttribute('aria-current', 'true');
        button.scrollIntoView({ block: 'nearest' });
      } else {
        button.removeAttribute('aria-current');
      }
    }
    showRecord(page.catalogue[entryNumber - 1]);
  }

  // The file's whole SAUCE record: title, author, group, date and comments.
  function showRecord(entry) {
    if (!entry) {
      record.hidden = true;
      return;
    }
    const list = document.createElement('dl');
    const fields = [['Name', entry.path || entry.name], ['Kind', entry.kind], ['Size', `${entry.size} bytes`],
      ['Title', entry.title], ['Author', entry.author], ['Group', entry.group], ['Date', entry.date]];
    for (const [label, value] of fields) {
      if (value) {
        list.append(Object.assign(document.createElement('dt'), { textContent: label }),
          Object.assign(document.createElement('dd'), { textContent: value }));
      }
    }
    const parts = [list];
    if (entry.comments && entry.comments.length > 0) {
      parts.push(Object.assign(document.createElement('pre'), { textContent: entry.comments.join('\n') }));
    }
    record.replaceChildren(...parts);
    record.hidden = false;
  }

  // The entry chosen now: the one in view or highlighted.
  function chosenEntry() {
    const page = running;
    return page && page.place ? page.catalogue[page.place.entry - 1] : page && page.catalogue[0];
  }

  function openEntry(entryNumber) {
    const page = running;
    const entry = page && page.catalogue[entryNumber - 1];
    if (!entry) {
      return;
    }
    if (page.place && page.place.viewing && page.place.entry === entryNumber && api.state === 'running') {
      return;
    }
    setAddress({ pack: page.pack.address, file: entry.name }, 'push');
    canvas.focus();
    run(page.pack, { open: entry.name });
  }

  backButton.addEventListener('click', () => {
    if (addressOf().file && history.state && history.state.pushed) {
      history.back();
    } else {
      goToMenu();
    }
  });

  playButton.addEventListener('click', () => {
    const entry = chosenEntry();
    if (entry) {
      setAddress({ pack: running.pack.address, file: entry.name, play: true }, 'push');
      canvas.focus();
      run(running.pack, { play: entry.name });
    }
  });

  // The bytes of a file of the pack running now.
  async function fileBytes(page, entry) {
    if (page.pack.files) {
      const item = page.pack.files.find((candidate) => candidate.name === entry.name);
      if (item) {
        return new Uint8Array(await item.bytes());
      }
    } else if (page.module.packviewArchives.held.size === 0) {
      return new Uint8Array(await page.pack.file.bytes());
    }
    // A member of an archive, as the module holds it.
    for (const entries of page.module.packviewArchives.held.values()) {
      const member = entries.find((held) => held.path === entry.path
        || held.path.split('/').pop() === entry.name);
      if (member) {
        return member.data;
      }
    }
    throw new Error(`${entry.name} is not held`);
  }

  // Gives `blob` to the user as a downloaded file named `fileName`.
  function giveFile(blob, fileName) {
    const link = Object.assign(document.createElement('a'), { href: URL.createObjectURL(blob), download: fileName });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // Download PNG and Download GIF: the chosen file drawn by packview-render.mjs, as
  // `packview --render FILE --to png` and `--to gif` draw it.
  async function downloadDrawn(kind) {
    const page = running;
    const entry = chosenEntry();
    if (!entry) {
      return;
    }
    try {
      const renderer = await import(new URL('packview-render.mjs', document.baseURI).href);
      const bytes = await fileBytes(page, entry);
      if (kind === 'gif') {
        const asked = baud();
        const { gif, note } = await renderer.artGif(bytes, entry.name,
          { fontWidth: fontWidth(), baud: asked.length > 0 ? Number(asked[1]) : -1 });
        giveFile(gif, `${entry.name}.gif`);
        say(`${entry.name}.gif: the playback of ${entry.name}${note ? ` (${note})` : ''}`);
      } else {
        giveFile(await renderer.artPng(bytes, entry.name, { fontWidth: fontWidth() }), `${entry.name}.png`);
        say(`${entry.name}.png: the picture of ${entry.name}`);
      }
    } catch (failure) {
      say(`packview: cannot draw ${entry.name}: ${failure.message}`, true);
    }
  }
  downloadButton.addEventListener('click', () => downloadDrawn('png'));
  downloadGifButton.addEventListener('click', () => downloadDrawn('gif'));

  // --- Running a pack -------------------------------------------------------------------------

  // Runs a pack ({name, files: [{name, size, bytes}]} for a folder, {name, file} for one file;
  // `address` the ?pack= it came from, if any), or a function of the module's limit on a pack's
  // bytes that gives a promise of one (the module is made ready while it comes). `show`: {open}
  // starts viewing that file, {play} plays it, {} shows the menu.
  async function run(coming, show = {}, { keepMessage = false } = {}) {
    if (running) {
      running.stop();
    }
    const page = new PageSide(typeof coming === 'function' ? null : coming, show);
    running = page;
    api.state = 'loading';
    api.place = null;
    if (!keepMessage) {
      say('');
    }
    try {
      const modulePromise = instantiate(page);
      const limit = modulePromise.then((module) => module._packview_web_pack_bytes_max());
      const [module, pack] = await Promise.all([modulePromise, typeof coming === 'function' ? coming(limit) : coming]);
      page.module = module;
      page.pack = pack;
      if (page !== running) {
        return;
      }
      const items = pack.files || [pack.file];
      const total = items.reduce((sum, item) => sum + item.size, 0);
      const most = module._packview_web_pack_bytes_max();
      if (total > most) {
        page.tell(`packview: the pack is ${Math.ceil(total / 1048576)} MiB; the page opens packs of up to ${most / 1048576} MiB`);
        return;
      }
      // The pack's own folder, so that any name (dev, tmp, ...) is the pack's.
      module.FS.mkdir('/packs');
      module.FS.chdir('/packs');
      let where;
      if (pack.files) {
        where = plainName(pack.name || 'pack');
        module.FS.mkdir(where);
        for (const item of pack.files) {
          module.FS.writeFile(`${where}/${plainName(item.name)}`, new Uint8Array(await item.bytes()));
        }
      } else {
        where = plainName(pack.file.name);
        module.FS.writeFile(where, new Uint8Array(await pack.file.bytes()));
      }
      if (page !== running) {
        return;
      }
      api.state = 'running';
      if (document.activeElement === document.body || document.activeElement === null) {
        canvas.focus();
      }
      const args = [...options()];
      if (show.play) {
        args.push('--play', ...baud(), '--match', show.play);
      } else if (show.open) {
        args.push('--open', show.open);
      }
      module.packviewCallMain([...args, where]);
    } catch (failure) {
      if (page === running) {
        page.tell(`packview: ${failure && failure.message ? failure.message : failure}`);
      }
    }
  }

  function fontWidth() { return new URLSearchParams(location.search).get('font-width') === '9' ? 9 : 8; }

  function options() { return fontWidth() === 9 ? ['--font-width', '9'] : []; }

  // The playback's speed that ?baud=N asks for (digits only; the program refuses one too fast).
  function baud() {
    const asked = new URLSearchParams(location.search).get('baud');
    return asked !== null && /^[0-9]{1,8}$/.test(asked) ? ['--baud', asked] : [];
  }

  // A File as a pack item.
  function fileItem(file) {
    return { name: file.name, size: file.size, bytes: () => file.arrayBuffer() };
  }

  api.open = (files, folderName) => {
    const list = [...files];
    setAddress({}, 'push');
    if (list.length === 1 && !folderName) {
      return run({ name: list[0].name, file: fileItem(list[0]), address: null });
    }
    return run({ name: folderName || 'pack', files: list.map(fileItem), address: null });
  };

  // A program waiting for a key (which it may do for long while nothing changes) is woken to
  // reach its next idle point now.
  api.nextIdle = () => new Promise((resolve, reject) => {
    holds.push({ resolve, reject });
    if (running && running.wake) {
      running.wake();
    }
  });

  api.resume = () => {
    if (running && running.release) {
      const release = running.release;
      running.release = null;
      release();
    }
  };

  // The keystroke word the program takes for a key of the page's names ('ArrowDown', 'Enter').
  function keyWord(module, key, ctrl = false, alt = false, meta = false) {
    const size = module.lengthBytesUTF8(key) + 1;
    const text = module._malloc(size);
    module.stringToUTF8(key, text, size);
    const word = module._packview_web_key(text, ctrl ? 1 : 0, alt ? 1 : 0, meta ? 1 : 0);
    module._free(text);
    return word;
  }

  function typeKey(key, times = 1) {
    const page = running;
    if (!page || !page.alive || api.state !== 'running') {
      return;
    }
    const word = keyWord(page.module, key);
    for (let i = 0; i < times; i++) {
      page.type(word);
    }
  }

  // Back to the menu: Esc while a file is viewed; a new run after a playback or when the program
  // has ended.
  function goToMenu() {
    const page = running;
    if (!page) {
      return;
    }
    if (api.state === 'running' && page.place && page.place.viewing) {
      typeKey('Escape');
    } else if (page.run.play || api.state !== 'running') {
      run(page.pack, {});
    }
  }

  // Back and Forward: the program goes where the address says.
  window.addEventListener('popstate', () => {
    const page = running;
    if (!page || !page.pack) {
      return;
    }
    const { file, play } = addressOf();
    if (play && file) {
      run(page.pack, { play: file });
    } else if (file) {
      const viewing = page.place && page.place.viewing && page.catalogue[page.place.entry - 1];
      if (!viewing || viewing.name !== file || page.run.play) {
        run(page.pack, { open: file });
      }
    } else if (page.run.play || (page.place && page.place.viewing)) {
      goToMenu();
    }
  });

  // --- Keys, taps and swipes ------------------------------------------------------------------

  const keysDialog = document.getElementById('keys');
  function showKeys() {
    if (!keysDialog.open) {
      keysDialog.showModal();
    }
  }
  document.getElementById('show-keys').addEventListener('click', showKeys);
  document.addEventListener('keydown', (event) => {
    if (event.key === '?' && event.target.tagName !== 'INPUT' && !keysDialog.open) {
      event.preventDefault();
      showKeys();
    }
  });

  // Keys go to the program while the canvas has the focus; Tab leaves it, '?' shows the keys.
  canvas.addEventListener('keydown', (event) => {
    const page = running;
    if (!page || !page.alive || api.state !== 'running' || event.isComposing || event.key === 'Tab' || event.key === '?') {
      return;
    }
    // (ccall would take the suspended program's wait for this call's own.)
    const word = keyWord(page.module, event.key, event.ctrlKey, event.altKey, event.metaKey);
    if (word === QUEUE_EMPTY) {
      return;
    }
    event.preventDefault();
    page.type(word);
  });

  // A tap on a menu row moves the highlight there, a tap on the highlighted row views it; a
  // vertical swipe scrolls, a row's height a step, one step a frame (the viewer takes one key a
  // frame).
  let touch = null;
  let steps = 0;
  function stepOnce() {
    if (steps === 0) {
      return;
    }
    typeKey(steps > 0 ? 'ArrowDown' : 'ArrowUp');
    steps += steps > 0 ? -1 : 1;
    requestAnimationFrame(stepOnce);
  }
  canvas.addEventListener('pointerdown', (event) => {
    canvas.focus();
    touch = { x: event.clientX, y: event.clientY, lastY: event.clientY, moved: false };
    if (event.pointerType === 'touch') {
      canvas.setPointerCapture(event.pointerId);
    }
  });
  canvas.addEventListener('pointermove', (event) => {
    if (!touch || event.pointerType !== 'touch') {
      return;
    }
    const rowHeight = canvas.getBoundingClientRect().height / SCREEN_ROWS;
    if (Math.abs(event.clientY - touch.y) > TAP_SLOP || Math.abs(event.clientX - touch.x) > TAP_SLOP) {
      touch.moved = true;
    }
    const rows = Math.trunc((touch.lastY - event.clientY) / rowHeight);
    if (rows !== 0) {
      touch.lastY -= rows * rowHeight;
      const idle = steps === 0;
      steps += rows;
      if (idle) {
        stepOnce();
      }
    }
  });
  canvas.addEventListener('pointerup', (event) => {
    const started = touch;
    touch = null;
    if (!started || started.moved) {
      return;
    }
    const page = running;
    if (!page || !page.session || api.state !== 'running' || !page.place || page.place.viewing || page.run.play) {
      return;
    }
    const shown = canvas.getBoundingClientRect();
    const row = Math.floor((event.clientY - shown.top) / shown.height * SCREEN_ROWS) + 1;
    if (row < MENU_FIRST_ROW || row >= MENU_FIRST_ROW + MENU_ROWS) {
      return;
    }
    const tapped = row - MENU_FIRST_ROW + 1;
    const highlighted = page.module._packview_web_menu_row(page.session);
    const entry = page.place.entry - highlighted + tapped;
    if (entry < 1 || entry > page.catalogue.length) {
      return;
    }
    if (tapped === highlighted) {
      typeKey('Enter');
    } else {
      typeKey(tapped > highlighted ? 'ArrowDown' : 'ArrowUp', Math.abs(tapped - highlighted));
    }
  });

  // --- Dropped and picked packs ---------------------------------------------------------------

  // The files of a dropped folder (its own files; folders inside it are not part of the pack).
  function folderFiles(entry) {
    return new Promise((resolve, reject) => {
      const reader = entry.createReader();
      const found = [];
      const more = () => reader.readEntries((entries) => {
        if (entries.length === 0) {
          Promise.all(found.map((file) => new Promise((done, fail) => file.file(done, fail)))).then(resolve, reject);
          return;
        }
        found.push(...entries.filter((e) => e.isFile));
        more();
      }, reject);
      more();
    });
  }

  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    const transfer = event.dataTransfer;
    // Entries must be taken while the drop event lasts.
    const entries = [...transfer.items].filter((item) => item.kind === 'file')
      .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
    const files = [...transfer.files];
    if (entries.length === 1 && entries[0] && entries[0].isDirectory) {
      folderFiles(entries[0]).then((found) => api.open(found, entries[0].name),
        (failure) => say(`packview: cannot read the folder: ${failure.message}`, true));
    } else if (files.length > 0) {
      api.open(files);
    }
  });

  const filesInput = document.getElementById('files-input');
  const folderInput = document.getElementById('folder-input');
  document.getElementById('open-files').addEventListener('click', () => filesInput.click());
  document.getElementById('open-folder').addEventListener('click', () => folderInput.click());
  filesInput.addEventListener('change', (event) => {
    if (event.target.files.length > 0) {
      api.open(event.target.files);
    }
  });
  folderInput.addEventListener('change', (event) => {
    const files = [...event.target.files];
    // A folder picker lists the files of the folders inside too: the pack is the folder's own.
    const own = files.filter((file) => file.webkitRelativePath.split('/').length === 2);
    if (files.length > 0) {
      api.open(own, files[0].webkitRelativePath.split('/')[0]);
    }
  });

  // --- Packs of this site ---------------------------------------------------------------------

  // An address of this site, as the page may fetch it: of this origin, and for the entries of a
  // pack.json inside the pack's folder.
  function siteAddress(address, base, inside) {
    const url = new URL(address, base);
    if (url.origin !== location.origin) {
      throw new Error(`packs come from this site only, not ${url.origin}`);
    }
    if (inside && !url.pathname.startsWith(inside)) {
      throw new Error(`${address} is outside the pack's folder`);
    }
    return url;
  }

  // The body of a response, with progress in the status line, refused once it passes `most` bytes
  // (before reading when its Content-Length says so).
  async function download(response, shown, most, progress) {
    const stated = Number(response.headers.get('Content-Length')) || 0;
    const tooBig = (size) => new Error(`${shown} is ${Math.ceil(size / 1048576)} MiB; the page opens packs of up to ${most / 1048576} MiB`);
    if (stated > most) {
      response.body?.cancel();
      throw tooBig(stated);
    }
    const reader = response.body.getReader();
    const parts = [];
    let received = 0;
    let told = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) {
        break;
      }
      received += value.length;
      if (received > most) {
        reader.cancel();
        throw tooBig(received);
      }
      parts.push(value);
      const nowMs = performance.now();
      if (progress && stated > 0 && nowMs - told > 100) {
        told = nowMs;
        say(`${shown}: ${Math.floor(received * 100 / stated)} % of ${Math.ceil(stated / 1024)} KB`);
      }
    }
    const whole = new Uint8Array(received);
    let at = 0;
    for (const part of parts) {
      whole.set(part, at);
      at += part.length;
    }
    return whole;
  }

  // A pack of this site: a file, or a folder URL ("/" at the end) with its pack.json. Every file
  // is asked for at once; `limit` (the module's bound on a pack's bytes) refuses what is too big.
  async function fetchPack(address, limit) {
    const url = siteAddress(address, location.href, null);
    const fetched = async (where) => {
      const response = await fetch(where);
      if (!response.ok) {
        throw new Error(`${where.pathname}: ${response.status} ${response.statusText}`);
      }
      return response;
    };
    const shownAddress = address === 'samples/' ? null : address;
    if (url.pathname.endsWith('/')) {
      const names = await (await fetched(new URL('pack.json', url))).json();
      if (!Array.isArray(names) || names.some((name) => typeof name !== 'string')) {
        throw new Error('pack.json is not a list of names');
      }
      const places = names.map((name) => siteAddress(name, url, url.pathname));
      const responses = await Promise.all(places.map(fetched));
      const most = await limit;
      const stated = responses.reduce((sum, response) => sum + (Number(response.headers.get('Content-Length')) || 0), 0);
      if (stated > most) {
        responses.forEach((response) => response.body?.cancel());
        throw new Error(`the pack is ${Math.ceil(stated / 1048576)} MiB; the page opens packs of up to ${most / 1048576} MiB`);
      }
      const bodies = await Promise.all(responses.map((response, i) => download(response, names[i], most, false)));
      const files = bodies.map((bytes, i) => ({ name: names[i], size: bytes.length, bytes: () => bytes }));
      const folder = decodeURIComponent(url.pathname.split('/').filter(Boolean).pop() || 'pack');
      return { name: folder, files, address: shownAddress };
    }
    const name = decodeURIComponent(url.pathname.split('/').pop()) || 'pack';
    const response = await fetched(url);
    const bytes = await download(response, name, await limit, true);
    say('');
    return { name, file: { name, size: bytes.length, bytes: () => bytes }, address: shownAddress };
  }

  const start = addressOf();
  const first = start.play && start.file ? { play: start.file } : { open: start.file };
  run((limit) => fetchPack(start.pack || 'samples/', limit).catch((failure) => {
    throw new Error(`cannot open ${start.pack || 'the sample pack'}: ${failure.message}`);
  }), first);

  // The service worker keeps the page for offline use; it fetches all of it, so it starts once the
  // page has shown its first frame.
  if ('serviceWorker' in navigator) {
    const registerOnce = () => {
      if (api.timings.firstFrame === null && api.state !== 'refused') {
        setTimeout(registerOnce, 100);
        return;
      }
      navigator.serviceWorker.register('sw.js').catch(() => {});
    };
    window.addEventListener('load', registerOnce);
  }
})();
