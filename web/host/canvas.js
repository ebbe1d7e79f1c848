// The canvas's two hand-overs: the software canvas's pixels put on the page, and a lost WebGL context
// kept restorable, with the program told when it is back.
'use strict';

(() => {
  const host = tarot_host;
  const canvas = host.canvas;

  // ARGB pixels of the program's memory put between black bars.
  let context2d = null, image = null;
  host.put_pixels = (buffer, pointer, w, h, x, y) => {
    context2d ||= canvas.getContext('2d', {alpha: false});
    if (!image || image.width !== w || image.height !== h) image = context2d.createImageData(w, h);
    const from = new Uint32Array(buffer, pointer, w * h);
    const to = new Uint32Array(image.data.buffer);
    for (let i = 0; i < from.length; i++) {
      const p = from[i];  // 0xAARRGGBB; ImageData holds R, G, B, A bytes
      to[i] = 0xFF000000 | (p & 0x00FF00) | ((p >>> 16) & 0xFF) | ((p & 0xFF) << 16);
    }
    context2d.fillStyle = '#000';
    context2d.fillRect(0, 0, canvas.width, canvas.height);
    context2d.putImageData(image, x, y);
  };

  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();
    host.context_losses++;
  });
  canvas.addEventListener('webglcontextrestored', () => {
    if (host.running()) Module._tarot_host_context_restored();
  });
})();
