// packview's renderer for any page: an art file's bytes in, its picture out, as
// `packview --render FILE --to png` draws it, or its playback as the GIF that
// `packview --render FILE --to gif` writes, the same bytes (the art library alone, no program).
// Beside packview-render.js and packview-render.wasm:
//   import { renderArt, artPng, artGif } from './packview-render.mjs';
//   const picture = await renderArt(bytes, 'CITY.ANS');            // an ImageData
//   const png = await artPng(bytes, 'CITY.ANS', { fontWidth: 9 });  // a PNG Blob
//   const { gif, note } = await artGif(bytes, 'CITY.ANS', { baud: 2400 });  // a GIF Blob
let renderer = null;

function loadRenderer() {
  if (!renderer) {
    renderer = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = new URL('packview-render.js', import.meta.url).href;
      script.onload = () => resolve(createPackviewRender());
      script.onerror = () => reject(new Error('cannot load packview-render.js'));
      document.head.append(script);
    });
  }
  return renderer;
}

// The picture as an ImageData: 8 (or fontWidth 9) pixels a column, 16 a row.
export async function renderArt(bytes, name, { fontWidth = 8 } = {}) {
  const module = await loadRenderer();
  const data = new Uint8Array(bytes);
  const input = module._malloc(Math.max(1, data.length));
  const nameSize = module.lengthBytesUTF8(name) + 1;
  const text = module._malloc(nameSize);
  const size = module._malloc(8);
  try {
    module.HEAPU8.set(data, input);
    module.stringToUTF8(name, text, nameSize);
    const rgba = module._packview_render(input, data.length, text, fontWidth, size, size + 4);
    if (rgba === 0) {
      throw new Error('out of memory');
    }
    const width = module.HEAP32[size >> 2];
    const height = module.HEAP32[(size >> 2) + 1];
    const pixels = new Uint8ClampedArray(module.HEAPU8.subarray(rgba, rgba + width * height * 4));
    module._free(rgba);
    return new ImageData(pixels, width, height);
  } finally {
    module._free(input);
    module._free(text);
    module._free(size);
  }
}

// The picture as a PNG.
export async function artPng(bytes, name, options) {
  const picture = await renderArt(bytes, name, options);
  const canvas = new OffscreenCanvas(picture.width, picture.height);
  canvas.getContext('2d').putImageData(picture, 0, 0);
  return canvas.convertToBlob({ type: 'image/png' });
}

// The playback at `baud` bits a second (0: at once; the command line's default when not given)
// as a GIF: {gif (a Blob), note (what was left out, or '')}.
export async function artGif(bytes, name, { fontWidth = 8, baud = -1 } = {}) {
  const module = await loadRenderer();
  const data = new Uint8Array(bytes);
  const input = module._malloc(Math.max(1, data.length));
  const nameSize = module.lengthBytesUTF8(name) + 1;
  const text = module._malloc(nameSize);
  const out = module._malloc(8);
  try {
    module.HEAPU8.set(data, input);
    module.stringToUTF8(name, text, nameSize);
    const gif = module._packview_render_gif(input, data.length, text, fontWidth, baud, out, out + 4);
    const said = module.HEAPU32[(out >> 2) + 1];
    const message = said ? module.UTF8ToString(said) : '';
    module._free(said);
    if (gif === 0) {
      throw new Error(message || 'out of memory');
    }
    const length = module.HEAP32[out >> 2];
    const blob = new Blob([module.HEAPU8.slice(gif, gif + length)], { type: 'image/gif' });
    module._free(gif);
    return { gif: blob, note: message };
  } finally {
    module._free(input);
    module._free(text);
    module._free(out);
  }
}
