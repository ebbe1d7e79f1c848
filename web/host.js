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
//   typing       a text box over the canvas, for a phone's keyboard
//   files        downloads and uploads for the program
//   storage      the data folder kept in IndexedDB, one tab writing at a time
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

  host.failed = (text) => say(text);  // start-up stopped, with the program's reason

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
    if (host.presents === 1) {
      say('');
      document.getElementById('splash').hidden = true;
    }
  };

  // ---- sharing
  // Within the tap's user activation, which navigator.share needs: the program shares as soon as the
  // picture is encoded. A browser that cannot share files gets it as a download.
  host.shares = [];  // how each share went, for tests
  host.share_png = (bytes, name, token) => {  // bytes: a Uint8Array or a Blob
    const file = new File([bytes], name, {type: 'image/png'});
    const done = (status, how, reason = '') => {
      host.shares.push({name, how, size: file.size});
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
      if (window.Module && Module.calledRun) Module._tarot_host_shared(token, 2);
    });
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

  // ---- typing: the page's text box over the canvas
  // A phone's keyboard comes up only for a text field of the page, and SDL 2.26 has none under
  // emscripten: while a screen takes typed text, the program lays this box over the part of its canvas
  // where the text is drawn. The box is see-through, as the program draws the text itself, unless the
  // keyboard would hide that part: then the box stands above the keyboard and shows the text. What is
  // typed reaches the program as from a keyboard (tarot_host_type): each change of the box's text as
  // Backspaces and the new text after what stayed the same, a new line as Enter. Only the box's input
  // events count, since Android keyboards send composed text and key code 229 rather than keys.
  const box = document.getElementById('typing');
  let typing = null;  // {x, y, w, h, cw, ch}: the part of the canvas, and the canvas's size
  let typed = '';     // what the program has of the box's text
  host.begin_typing = (x, y, w, h, cw, ch, text) => {
    typing = {x, y, w, h, cw, ch};
    box.value = typed = text;
    box.hidden = false;
    place_box();
    box.focus({preventScroll: true});
    box.setSelectionRange(text.length, text.length);
  };
  host.end_typing = () => {
    if (!typing) return;
    typing = null;
    box.blur();
    box.hidden = true;
    canvas.focus();
  };
  box.addEventListener('input', () => {
    if (!typing || !window.Module || !Module.calledRun) return;
    const was = Array.from(typed), now = Array.from(box.value);  // characters, as the program counts them
    let same = 0;
    while (same < was.length && same < now.length && was[same] === now[same]) same++;
    typed = box.value;
    Module.ccall('tarot_host_type', null, ['number', 'string'], [was.length - same, now.slice(same).join('')]);
  });
  // SDL hears keys on the canvas only. A key still down as the focus leaves it (the Enter that opens a
  // screen with the box, held past the frame that acts on it) is let go elsewhere; SDL would then think
  // it still down and drop its next press on the canvas as a repeat. So the canvas lets its keys go as it
  // loses the focus.
  canvas.addEventListener('blur', () => {
    if (window.Module && Module.calledRun) Module._tarot_host_canvas_blurred();
  });
  // SDL takes keys on the canvas only, so the box's keys stay the box's; the ones a program answers
  // rather than the box are passed on to it, as SDL's scancodes.
  const program_keys = {Escape: 41, Tab: 43};
  for (let f = 1; f <= 12; f++) program_keys['F' + f] = 57 + f;
  box.addEventListener('keydown', (e) => {
    const scancode = program_keys[e.key];
    if (scancode === undefined || !window.Module || !Module.calledRun) return;
    e.preventDefault();
    if (!e.repeat) Module._tarot_host_key(scancode);
  });
  // Where the box goes: the canvas's part through the letterbox, in CSS pixels of the page, then moved up
  // above the on-screen keyboard, which shrinks the visual viewport.
  function place_box() {
    if (!typing) return;
    const r = canvas.getBoundingClientRect();
    const s = Math.min(r.width / typing.cw, r.height / typing.ch);
    const left = r.left + (r.width - typing.cw * s) / 2 + typing.x * s;
    let top = r.top + (r.height - typing.ch * s) / 2 + typing.y * s;
    let height = typing.h * s;
    const view = window.visualViewport;
    const bottom = view ? view.offsetTop + view.height : innerHeight;
    const covered = top + height > bottom + 1;
    if (covered) {
      height = Math.min(height, view ? view.height : innerHeight);
      top = Math.max(view ? view.offsetTop : 0, bottom - height);
    }
    box.classList.toggle('shown', covered);
    Object.assign(box.style, {left: left + 'px', top: top + 'px', width: typing.w * s + 'px', height: height + 'px',
                              fontSize: Math.max(16, 28 * s) + 'px'});  // under 16 px a phone zooms into the box
  }
  addEventListener('resize', place_box);
  window.visualViewport?.addEventListener('resize', place_box);
  window.visualViewport?.addEventListener('scroll', place_box);

  // ---- files: a download of what the program offers, and a file the user chooses for it
  // Both follow a tap on the program's control, whose user activation the browser asks for.
  host.offer_file = (name, type, bytes) => {
    const url = URL.createObjectURL(new Blob([bytes], {type}));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.hidden = true;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  };
  const chooser = Object.assign(document.createElement('input'), {type: 'file', hidden: true});
  document.body.appendChild(chooser);
  const largest_file = 64 << 20;  // far more than any journal; a mistaken pick must not fill the memory
  host.ask_for_file = (type, path) => {
    chooser.accept = type;
    chooser.value = '';
    chooser.onchange = async () => {
      const file = chooser.files[0];
      if (!file) return;
      if (file.size > largest_file) return host.show_message(`Файл «${file.name}» слишком велик.`);
      Module.FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
      Module._tarot_host_file_chosen();
    };
    chooser.click();
  };

  // ---- storage: the data folder kept in IndexedDB
  // A program's data folder (SDL_GetPrefPath: /libsdl/ORG/APP/) lies in memory unless a file system
  // that lasts is mounted there: IDBFS at /libsdl, loaded before main runs. IDBFS saves whole files, so
  // a tab saving its copy of the journal over another's would lose the other's readings. So one tab
  // writes at a time, under a Web Lock, and first reads in every file that another tab saved since (the
  // newer copy of a file wins); it saves right after, before letting go. A save also runs when the page
  // is hidden, as phones often close a page without an unload event.
  const data_root = '/libsdl', idb_store = 'FILE_DATA';  // IDBFS names its database after the mount point
  const storage = host.storage = {
    loaded: false,    // the first load has finished (nothing is saved before it)
    saves: 0,         // saves to IndexedDB that finished
    busy: 0,          // turns asked for and not over yet: 0 once everything committed is saved (tests)
    dirty: false,     // a commit not saved yet
    persisted: null,  // what navigator.storage.persist() answered at the first save
    failure: '',      // why the data cannot be kept, once known
  };
  const locks = navigator.locks || {  // without a secure context there are no Web Locks: one tab's order
    tail: Promise.resolve(),
    request(name, task) {
      const run = this.tail.then(task);
      this.tail = run.catch(() => {});
      return run;
    },
  };
  const exclusively = (task) => {
    storage.busy++;
    return locks.request('tarot-data', task).finally(() => storage.busy--);
  };

  // What went wrong is told once, when the program first has something to keep (the showcase never has).
  let told = false;
  function failed(what, e) {
    const why = `${what}: ${e && e.message ? e.message : e}`;
    console.error('storage: ' + why);
    storage.failure ||= why;
    if (storage.dirty || write_waiting || writing) tell_failure();
  }
  function tell_failure() {
    if (!storage.failure || told) return;
    told = true;
    host.show_message('Браузер не даёт сохранить данные (' + storage.failure + ').');
  }

  const syncfs = (populate) => new Promise((ok, no) => Module.FS.syncfs(populate, (e) => (e ? no(e) : ok())));

  function mount() {
    Module.FS.mkdir(data_root);
    Module.FS.mount(Module.IDBFS, {}, data_root);
    Module.addRunDependency('tarot-storage');
    syncfs(true).catch((e) => failed('reading', e)).finally(() => {
      storage.loaded = true;
      Module.removeRunDependency('tarot-storage');
    });
  }

  // IDBFS's own database, opened once for reading what other tabs saved.
  let database = null;
  function open_database() {
    database ||= new Promise((ok, no) => {
      const r = indexedDB.open(data_root);
      r.onsuccess = () => {
        r.result.onversionchange = () => { r.result.close(); database = null; };
        ok(r.result);
      };
      r.onerror = () => no(r.error);
    });
    return database;
  }
  const request = (r) => new Promise((ok, no) => { r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });

  // Every file saved in IndexedDB after this tab's copy was made, read in over it, in place: a file open
  // in the program stays open and reads the new bytes. Nothing here is removed.
  async function read_newer() {
    const db = await open_database();
    const store = db.transaction(idb_store, 'readonly').objectStore(idb_store);
    const newer = [];
    await new Promise((ok, no) => {
      const r = store.index('timestamp').openKeyCursor();
      r.onerror = () => no(r.error);
      r.onsuccess = () => {
        const c = r.result;
        if (!c) return ok();
        const path = c.primaryKey, time = c.key.getTime();
        const here = Module.FS.analyzePath(path);
        if (!here.exists || here.object.timestamp < time) newer.push(path);
        c.continue();
      };
    });
    for (const path of newer.sort()) {  // folders before the files in them
      const e = await request(db.transaction(idb_store, 'readonly').objectStore(idb_store).get(path));
      if (!e) continue;
      if (Module.FS.isDir(e.mode)) Module.FS.mkdirTree(path, e.mode);
      else Module.FS.writeFile(path, e.contents);
      Module.FS.chmod(path, e.mode);
      Module.FS.utime(path, e.timestamp.getTime(), e.timestamp.getTime());
    }
  }

  async function save() {
    storage.dirty = false;
    await syncfs(false);
    storage.saves++;
    if (storage.persisted === null && navigator.storage?.persist) {
      storage.persisted = false;
      navigator.storage.persist().then((granted) => { storage.persisted = granted; }, () => {});
    }
  }

  // Writes wait for this tab's turn: then the program runs them (tarot_host_storage_write) and the
  // commits are saved. Asked for again while waiting, it still runs once.
  let write_waiting = false, writing = false;
  host.storage_write_wanted = () => {
    if (write_waiting) return;
    write_waiting = true;
    exclusively(async () => {
      write_waiting = false;
      if (!storage.failure) await read_newer().catch((e) => failed('reading', e));
      writing = true;
      try {
        Module._tarot_host_storage_write();
      } finally {
        writing = false;
      }
      if (storage.dirty && !storage.failure) await save().catch((e) => failed('saving', e));
    }).catch((e) => console.error('storage: a write failed: ' + e));
  };

  // After each commit. One the program made in its turn is saved at the end of that turn; any other in a
  // turn of its own, coalesced with those already waiting.
  let save_waiting = false;
  host.storage_committed = () => {
    storage.dirty = true;
    tell_failure();
    if (!writing) save_soon();
  };
  function save_soon() {
    if (!storage.loaded || save_waiting || storage.failure) return;
    save_waiting = true;
    exclusively(async () => {
      save_waiting = false;
      if (!storage.dirty) return;
      await read_newer();
      await save();
    }).catch((e) => failed('saving', e));
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') save_soon();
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

  // What the program fetches, asked for at once rather than once the scripts before it have run.
  function preload(href) {
    const link = Object.assign(document.createElement('link'), {rel: 'preload', href, as: 'fetch'});
    link.crossOrigin = 'anonymous';  // as the program's own fetch of it asks
    document.head.appendChild(link);
  }

  // Resolves once the browser says that the page's first picture (the splash, whose picture the page
  // preloads, and the loading line) is on screen; at most after half a second, and at once where it
  // cannot say.
  function splash_shown() {
    if (!PerformanceObserver.supportedEntryTypes?.includes('largest-contentful-paint')) return Promise.resolve();
    return new Promise((ok) => {
      const painted = new PerformanceObserver(() => {
        painted.disconnect();
        ok();
      });
      painted.observe({type: 'largest-contentful-paint', buffered: true});
      setTimeout(ok, 500);
    });
  }

  // A WebGL context made in a worker while the program downloads: the browser's first context sets up
  // its link to the GPU process and the GPU's own start, which the program's context, made on the page's
  // thread, would otherwise wait for with the page frozen (a tenth of a second, and more than half a
  // second where the GPU process has just started). The program starts once that is done (a run
  // dependency), so that the wait is the worker's; never more than gpu_wait_ms, should the worker not
  // answer. The worker draws nothing and ends once its context is made.
  const gpu_wait_ms = 3000;
  function warm_gpu() {
    if (typeof OffscreenCanvas === 'undefined' || params.has('software')) return Promise.resolve();
    return new Promise((done) => {
      const code = "new OffscreenCanvas(1, 1).getContext('webgl'); postMessage(0);";
      const url = URL.createObjectURL(new Blob([code], {type: 'text/javascript'}));
      let worker = null;
      const end = () => {
        worker?.terminate();
        URL.revokeObjectURL(url);
        done();
      };
      try {
        worker = new Worker(url);
        worker.onmessage = worker.onerror = end;
      } catch (e) {
        end();  // no worker from a blob here: the program's context goes without
      }
      setTimeout(end, gpu_wait_ms);
    });
  }
  let gpu_warmed = Promise.resolve();
  function wait_for_gpu() {
    Module.addRunDependency('tarot-gpu');
    gpu_warmed.then(() => Module.removeRunDependency('tarot-gpu'));
  }

  host.start = async (program) => {
    say('Загрузка…');
    gpu_warmed = warm_gpu();  // as early as can be: the GPU process may not have started yet
    // The splash first: on a slow network the program's megabytes would hold its picture back.
    await splash_shown();
    // Threads share memory, which only a cross-origin isolated page may (the server and the service
    // worker make it one); elsewhere, such as plain http on a local network, the build without threads.
    const build = (self.crossOriginIsolated ? '' : 'single/') + program;
    preload(build + '.wasm');
    preload('tarot.data');
    const env = {};
    if (params.has('seed')) env.TAROT_RANDOM_SEED = params.get('seed');
    if (params.has('now')) env.TAROT_NOW = params.get('now');  // the app's clock, for tests
    if (matchMedia('(prefers-reduced-motion: reduce)').matches) env.TAROT_REDUCED_MOTION = '1';
    if (params.has('software')) env.SDL_RENDER_DRIVER = 'software';  // the program's own software canvas
    if (params.has('frame_log')) env.TAROT_FRAME_LOG = '/tmp/frames.log';
    if (params.has('inline_art')) env.TAROT_COMPOSING = 'inline';
    window.Module = {
      canvas,
      preRun: [() => Object.assign(Module.ENV, env), mount, wait_for_gpu],
      print: (t) => console.log(t),
      printErr: (t) => console.error(t),
      onAbort: (what) => say('Ошибка: ' + what),
    };
    try {
      await load_script('tarot-data.js');
      await load_script(build + '.js');
    } catch (e) {
      say(e.message);
    }
    canvas.focus();
  };

  if ('serviceWorker' in navigator && location.protocol !== 'file:')
    navigator.serviceWorker.register('sw.js').catch((e) => console.error('service worker: ' + e.message));

  return host;
})();
