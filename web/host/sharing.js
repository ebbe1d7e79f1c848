// A picture the program shares. Within the tap's user activation, which navigator.share needs: the
// program shares as soon as the picture is encoded. A browser that cannot share files gets it as a
// download.
'use strict';

(() => {
  const host = tarot_host;
  host.shares = [];  // how each share went, for tests
  host.share_png = (bytes, name, token) => {  // bytes: a Uint8Array or a Blob
    const file = new File([bytes], name, {type: 'image/png'});
    const done = (status, how, reason = '') => {
      host.shares.push({name, how, size: file.size});
      host.share_reason = reason;
      if (host.running()) Module._tarot_host_shared(token, status);
    };
    if (navigator.canShare && navigator.share && navigator.canShare({files: [file]})) {
      navigator.share({files: [file], title: name}).then(() => done(0, 'shared'), (e) =>
          e.name === 'AbortError' ? done(1, 'cancelled') : done(2, 'failed', `${e.name}: ${e.message}`));
      return;
    }
    host.download(file, name);  // files.js
    done(3, 'downloaded');
  };

  // A picture as pixels (ARGB words, so the bytes B, G, R, A), from a program with no thread to encode
  // it on: the browser's encoder makes the PNG, away from the frames.
  host.share_pixels = (bgra, w, h, name, token) => {
    for (let i = 0; i < bgra.length; i += 4) {
      const b = bgra[i];
      bgra[i] = bgra[i + 2];
      bgra[i + 2] = b;
      bgra[i + 3] = 255;
    }
    const picture = new OffscreenCanvas(w, h);
    picture.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bgra.buffer), w, h), 0, 0);
    picture.convertToBlob({type: 'image/png'}).then((png) => host.share_png(png, name, token), (e) => {
      host.shares.push({name, how: 'failed', size: 0});
      host.share_reason = `the picture could not be encoded: ${e.name}: ${e.message}`;
      if (host.running()) Module._tarot_host_shared(token, 2);
    });
  };
})();
