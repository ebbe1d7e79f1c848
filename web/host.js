// The page's side of the browser host, shared by both programs' pages:
//   loading      the data package, then the program; a message in the page if either fails
//   Back         the phone's Back and the browser's back reach the program as its Back key (8), below its
//                top level; on the top level they leave the page
//   messages     the program's messages shown in the page, never as a blocking alert
//   drawing      the software canvas put on the page; a lost WebGL context handed to the program
//   offline      the service worker that keeps the site for the next start without a network
//   sharing      a picture the program shares: the system's share sheet where it takes files, else a download
//   mirror       the program's screen as real elements for a screen reader: headings, paragraphs and
//                buttons over what they stand for, a live region that says what changed
// The page's URL may carry ?software (draw on the CPU: the same pixels as the native headless run),
// ?seed=N (repeatable decks, TAROT_RANDOM_SEED, for tests), ?now=2027-01-05T10:00 (the app's clock, TAROT_NOW) and ?frame_log (each frame's time logged to
// /tmp/frames.log of the program's memory, TAROT_FRAME_LOG, for measuring) and ?inline_art (art composed
// as it is first drawn, not on the worker thread, as the native headless run does: TAROT_COMPOSING).
'use strict';

const tarot_host = (() => {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const message = document.getElementById('message');
  const mirror = document.getElementById('mirror');
  const live = document.getElementById('live');
  const host = {
    frames: 0,      // main-loop iterations
    presents: 0,    // frames that reached the page
    screen: '',     // the program's screen at its last present
    first_present: {},  // performance.now() of the first present of each screen, for measuring
    backs: 0,       // Backs passed to the program
    at_top_level: false,  // the program stands at its top level, where the page holds no Back
    quitting: false,  // the program asked to quit
    context_losses: 0,
    view: null,     // the screen's semantics as the mirror shows them
    spoken: [],     // what the live region has said, for tests
    mirrored_at: -1,  // presents before the mirror first held the screen: 0 when it came with the first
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
  // Below the program's top level the page holds entries of its own above the one it was opened at, and
  // each Back that pops one reaches the program as its Back key. On the top level, where Back changes
  // nothing in the app, it holds none, so that the system's Back does there what it does on any page:
  // leaves it, or closes an installed app's window.
  // Chromium's Back button skips the entries a page pushed without a user activation since the last
  // traversal, so entries are pushed only after a gesture, and several at once, so that Backs in a row
  // need no tap between them.
  const most_held = 8;
  const position = () => (history.state && history.state.tarot === 'app' ? history.state.n : 0);
  if (!history.state || !history.state.tarot) history.replaceState({tarot: 'page'}, '');
  let held = position();  // our entries up to the current one: after a reload or a return, still there
  let gesture = false;    // a user activation since the last traversal
  let dropping = false;   // the page's own way back to its first entry, which is no Back of the program's
  let leaving = false;
  for (const type of ['pointerdown', 'touchstart', 'keydown'])
    addEventListener(type, (e) => { if (e.isTrusted) gesture = true; }, {capture: true});
  addEventListener('popstate', () => {
    const steps = held - position();
    held = position();
    gesture = false;
    if (dropping) {
      dropping = held > 0;
      return;
    }
    if (leaving || !window.Module || !Module.calledRun) return;
    for (let i = 0; i < steps; i++) {
      host.backs++;
      Module._tarot_host_back();
    }
  });
  function hold() {
    for (let n = held + 1; n <= most_held; n++) history.pushState({tarot: 'app', n}, '');
    held = most_held;
  }
  // Called by the program after every frame: whether it has asked to quit, and whether it stands at its
  // top level.
  host.frame_done = (quitting, at_top_level) => {
    host.frames++;
    host.quitting = quitting;
    host.at_top_level = at_top_level;
    if (leaving || dropping) return;
    if (quitting) {
      leaving = true;
      history.go(-(held + 1));
    } else if (at_top_level) {
      if (held > 0) {
        dropping = true;
        history.go(-held);
      }
    } else if (held === 0 || (gesture && held < most_held)) {
      // Without a gesture the entries would be skipped by the Back button until the next tap; held
      // anyway, as nothing better can be done until then.
      hold();
    }
  };
  host.presented = (screen) => {
    host.presents++;
    host.screen = screen;
    host.first_present[screen] ??= performance.now();
    if (host.presents === 1) say('');
  };

  // ---- sharing
  // Within the tap's user activation, which navigator.share needs: the program shares as soon as the
  // picture is encoded. A browser that cannot share files gets it as a download.
  host.shares = [];  // how each share went, for tests
  host.share_png = (bytes, name, token) => {
    const file = new File([bytes], name, {type: 'image/png'});
    const done = (status, how, reason = '') => {
      host.shares.push({name, how, size: bytes.length});
      host.share_reason = reason;
      if (window.Module && Module.calledRun) Module._tarot_host_shared(token, status);
    };
    if (navigator.canShare && navigator.share && navigator.canShare({files: [file]})) {
      navigator.share({files: [file], title: name}).then(() => done(0, 'shared'), (e) =>
          e.name === 'AbortError' ? done(1, 'cancelled') : done(2, 'failed', `${e.name}: ${e.message}`));
      return;
    }
    const a = document.createElement('a');
    a.href = URL.createObjectURL(file);
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
    done(3, 'downloaded');
  };

  // ---- the mirror for a screen reader
  // The program sends its screen's semantics whenever they change. Each thing to tap becomes a button
  // placed over it; activating one (a screen reader's double tap, Enter, a click) taps the canvas at its
  // centre. The mirror is clipped out of sight and takes no pointer, so touches still reach the canvas.
  const canvas_place = () => {
    const [w, h] = host.view ? host.view.canvas : [1, 1];
    const r = canvas.getBoundingClientRect();
    const s = Math.min(r.width / w, r.height / h);
    return {s, x: r.left + (r.width - w * s) / 2, y: r.top + (r.height - h * s) / 2};
  };
  function place_buttons() {
    const p = canvas_place();
    for (const b of mirror.querySelectorAll('button')) {
      const [x, y, w, h] = b.dataset.rect.split(' ').map(Number);
      Object.assign(b.style, {left: `${p.x + x * p.s}px`, top: `${p.y + y * p.s}px`,
                              width: `${w * p.s}px`, height: `${h * p.s}px`});
    }
  }
  host.announce = (text) => {
    host.spoken.push(text);
    // A fresh node each time: a screen reader says a change of the region's content, not a repeat.
    const p = document.createElement('p');
    p.textContent = text;
    live.replaceChildren(p);
  };
  host.semantics = (view) => {
    const before = host.view;
    host.view = view;
    if (host.mirrored_at < 0) host.mirrored_at = host.presents;
    const had_focus = mirror.contains(document.activeElement) ? document.activeElement.textContent : null;
    const nodes = view.items.map((item) => {
      if (item.role === 'button') {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = item.label;
        b.dataset.rect = `${item.x} ${item.y} ${item.w} ${item.h}`;
        b.addEventListener('click', () => {
          if (window.Module && Module.calledRun) Module._tarot_host_tap(item.x + item.w / 2, item.y + item.h / 2);
        });
        return b;
      }
      const e = document.createElement(item.role === 'heading' ? 'h2' : 'p');
      e.textContent = item.label;
      return e;
    });
    if (nodes.length && nodes[0].tagName === 'H2') {
      const h1 = document.createElement('h1');
      h1.textContent = nodes[0].textContent;
      nodes[0] = h1;
    }
    mirror.replaceChildren(...nodes);
    place_buttons();
    if (!before || before.title !== view.title) host.announce(view.title);
    // Focus stays on the same thing when it is still there, else on the first button, so Tab goes on.
    if (had_focus !== null) {
      const buttons = [...mirror.querySelectorAll('button')];
      (buttons.find((b) => b.textContent === had_focus) || buttons[0] || canvas).focus();
    }
  };
  addEventListener('resize', place_buttons);
  // SDL takes keys on the canvas only; still, while the mirror has focus, Tab moves through it before any
  // other handler can cancel it, and Escape is the program's Back.
  addEventListener('keydown', (e) => {
    if (!mirror.contains(document.activeElement)) return;
    if (e.key === 'Tab') {
      e.stopImmediatePropagation();
    } else if (e.key === 'Escape' && window.Module && Module.calledRun) {
      e.preventDefault();
      e.stopImmediatePropagation();
      host.backs++;
      Module._tarot_host_back();
    }
  }, {capture: true});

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
    if (params.has('now')) env.TAROT_NOW = params.get('now');  // the app's clock, for tests
    if (matchMedia('(prefers-reduced-motion: reduce)').matches) env.TAROT_REDUCED_MOTION = '1';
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
