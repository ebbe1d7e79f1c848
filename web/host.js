// The page's side of the browser host, shared by both programs' pages:
//   loading      the data package, then the program; a message in the page if either fails
//   Back         the phone's Back and the browser's back reach the program as its Back key (8)
//   messages     the program's messages shown in the page, never as a blocking alert
//   drawing      the software canvas put on the page; a lost WebGL context handed to the program
//   offline      the service worker that keeps the site for the next start without a network
// The page's URL may carry ?software (draw on the CPU: the same pixels as the native headless run),
// ?seed=N (repeatable decks, TAROT_RANDOM_SEED, for tests) and ?frame_log (each frame's time logged to
// /tmp/frames.log of the program's memory, TAROT_FRAME_LOG, for measuring) and ?inline_art (art composed
// as it is first drawn, not on the worker thread, as the native headless run does: TAROT_COMPOSING).
'use strict';

const tarot_host = (() => {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const message = document.getElementById('message');
  const host = {
    frames: 0,      // main-loop iterations
    presents: 0,    // frames that reached the page
    screen: '',     // the program's screen at its last present
    first_present: {},  // performance.now() of the first present of each screen, for measuring
    back_pending: false,
    quitting: false,  // the program asked to quit
    context_losses: 0,
  };

  function say(text) {
    status.textContent = text;
    status.hidden = !text;
  }

  host.show_message = (text) => {
    message.querySelector('p').textContent = text;
    message.hidden = false;
    message.querySelector('button').focus();
  };
  message.querySelector('button').addEventListener('click', () => {
    message.hidden = true;
    canvas.focus();
  });

  // ---- Back through history
  // The page keeps one entry of its own above the one it was opened at. Back pops it and the program
  // gets Back; after that frame the entry is pushed again, unless the program asked to quit (Back on its
  // top menu), when the browser goes back for real: out of the page, or out of an installed app.
  let leaving = false;
  if (!history.state || history.state.tarot !== 'app') {
    history.replaceState({tarot: 'under'}, '');
    history.pushState({tarot: 'app'}, '');
  }
  addEventListener('popstate', () => {
    if (leaving || !window.Module || !Module.calledRun) return;
    if (history.state && history.state.tarot === 'app') return;  // forward onto our own entry
    host.back_pending = true;
    Module._tarot_host_back();
  });
  // Called by the program after every frame; `quitting` when it has asked to quit.
  host.frame_done = (quitting) => {
    host.frames++;
    host.quitting = quitting;
    if (quitting && !leaving) {
      leaving = true;
      history.go(history.state && history.state.tarot === 'app' ? -2 : -1);
      return;
    }
    if (host.back_pending && !leaving) {
      host.back_pending = false;
      history.pushState({tarot: 'app'}, '');
    }
  };
  host.presented = (screen) => {
    host.presents++;
    host.screen = screen;
    host.first_present[screen] ??= performance.now();
    if (host.presents === 1) say('');
  };

  // ---- the software canvas: ARGB pixels of the program's memory put between black bars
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

  // ---- a lost WebGL context: kept restorable, and the program told when it is back
  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();
    host.context_losses++;
  });
  canvas.addEventListener('webglcontextrestored', () => {
    if (window.Module && Module.calledRun) Module._tarot_host_context_restored();
  });

  // ---- loading
  function load_script(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error('cannot load ' + src));
      document.body.appendChild(s);
    });
  }

  host.start = async (program) => {
    say('Загрузка…');
    const env = {};
    if (params.has('seed')) env.TAROT_RANDOM_SEED = params.get('seed');
    if (params.has('software')) env.SDL_RENDER_DRIVER = 'software';  // the program's own software canvas
    if (params.has('frame_log')) env.TAROT_FRAME_LOG = '/tmp/frames.log';
    if (params.has('inline_art')) env.TAROT_COMPOSING = 'inline';
    window.Module = {
      canvas,
      preRun: [() => Object.assign(Module.ENV, env)],
      print: (t) => console.log(t),
      printErr: (t) => console.error(t),
      onAbort: (what) => say('Ошибка: ' + what),
    };
    try {
      await load_script('tarot-data.js');
      // Threads share memory, which only a cross-origin isolated page may (the server and the service
      // worker make it one); elsewhere, such as plain http on a local network, the build without threads.
      await load_script((self.crossOriginIsolated ? '' : 'single/') + program + '.js');
    } catch (e) {
      say(e.message);
    }
    canvas.focus();
  };

  if ('serviceWorker' in navigator && location.protocol !== 'file:')
    navigator.serviceWorker.register('sw.js').catch((e) => console.error('service worker: ' + e.message));

  return host;
})();
