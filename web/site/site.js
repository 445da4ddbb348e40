// A site of packs as packview writes it: Left and Right move between a pack's files, and the
// index searches the collection's titles, authors and groups (site/catalogue.js, the same
// records as catalogue.json, read as a script so that a site opened from disk searches too).
'use strict';
(() => {
  const root = document.body.dataset.root || '';

  document.addEventListener('keydown', (event) => {
    const target = event.target;
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || (target && /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName))) {
      return;
    }
    const rel = { ArrowLeft: 'prev', ArrowRight: 'next' }[event.key];
    const link = rel && document.querySelector(`a[rel="${rel}"]`);
    if (link) {
      event.preventDefault();
      location.href = link.href;
    }
  });

  const catalogue = window.packviewSite;
  const results = document.getElementById('results');
  if (!catalogue || !results) {
    return;
  }
  const input = document.querySelector('.search input');
  const list = document.getElementById('result-list');
  const title = document.getElementById('results-title');
  const packs = document.getElementById('packs');
  const searched = catalogue.files.map((file) => [file.title, file.author, file.group].filter(Boolean).join('\n').toLowerCase());

  function element(name, className, text) {
    const made = document.createElement(name);
    if (className) {
      made.className = className;
    }
    if (text !== undefined) {
      made.textContent = text;
    }
    return made;
  }

  // A result as the pack pages show a file: thumbnail, title, author and group, its pack.
  function card(file) {
    const item = element('li', 'card');
    const link = element('a');
    link.href = root + file.page;
    const thumb = element('span', 'thumb');
    const picture = element('img');
    picture.src = root + file.thumbnail;
    picture.width = file.thumbnail_width;
    picture.height = file.thumbnail_height;
    picture.alt = '';
    picture.loading = 'lazy';
    thumb.append(picture);
    const caption = element('span', 'caption');
    caption.append(element('span', 'title', file.title || file.name));
    caption.append(element('span', 'line', [...new Set([file.author, file.group].filter(Boolean))].join(' · ') || '\u00a0'));
    caption.append(element('span', 'line pack-name', `${file.pack} · ${file.path}`));
    link.append(thumb, caption);
    item.append(link);
    return item;
  }

  function show(query) {
    const words = query.toLowerCase().split(/\s+/).filter(Boolean);
    if (words.length === 0) {
      results.hidden = true;
      packs.hidden = false;
      list.replaceChildren();
      return;
    }
    const found = catalogue.files.filter((file, i) => words.every((word) => searched[i].includes(word)));
    title.textContent = `${found.length} ${found.length === 1 ? 'file' : 'files'} by title, author or group: “${query.trim()}”`;
    list.replaceChildren(...found.map(card));
    results.hidden = false;
    packs.hidden = true;
  }

  const asked = new URLSearchParams(location.search).get('q') || '';
  input.value = asked;
  show(asked);
  input.addEventListener('input', () => {
    show(input.value);
    const address = new URL(location.href);
    if (input.value.trim()) {
      address.searchParams.set('q', input.value);
    } else {
      address.searchParams.delete('q');
    }
    try {
      history.replaceState(null, '', address);
    } catch (refused) {
      // A page opened from disk may not change its address; the search is shown all the same.
    }
  });
  input.closest('form').addEventListener('submit', (event) => event.preventDefault());
})();
