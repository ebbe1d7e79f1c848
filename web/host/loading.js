// Loading: the data package, then the program, with a message in the page if either fails; and the
// service worker that keeps the site for the next start without a network.
// The page's URL may carry ?software (draw on the CPU: the same pixels as the native headless run),
// ?seed=N (repeatable decks, TAROT_RANDOM_SEED, for tests), ?now=2027-01-05T10:00 (the app's clock,
// TAROT_NOW), ?frame_log (each frame's time logged to /tmp/frames.log of the program's memory,
// TAROT_FRAME_LOG, for measuring) and ?inline_art (art composed as it is first drawn, not on the worker
// thread, as the native headless run does: TAROT_COMPOSING).
'use strict';

(() => {
  const host = tarot_host;
  const params = host.params;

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

  // The program's WebGL context, made by the page in a task of its own while the program downloads, with
  // the attributes the program's renderer asks for: a canvas has one context, which the renderer then
  // takes. Making it waits on the GPU process, a wait that cannot be split; at one pixel, that is all it
  // is, and the program sizes the canvas in a start-up turn of its own.
  const next_task = () => new Promise((ok) => setTimeout(ok, 0));
  function wait_for_gpu() {
    Module.addRunDependency('tarot-gpu');
    gpu_warmed.then(async () => {
      if (!params.has('software')) {
        await next_task();
        host.canvas.width = host.canvas.height = 1;
        host.canvas.getContext('webgl', {alpha: false, depth: false, stencil: false, antialias: false});
        await next_task();
      }
      Module.removeRunDependency('tarot-gpu');
    });
  }

  host.start = async (program) => {
    host.say('Загрузка…');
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
      canvas: host.canvas,
      preRun: [() => Object.assign(Module.ENV, env), ...host.pre_run, wait_for_gpu],
      print: (t) => console.log(t),
      printErr: (t) => console.error(t),
      onAbort: (what) => host.say('Ошибка: ' + what),
    };
    try {
      await load_script('tarot-data.js');
      await load_script(build + '.js');
    } catch (e) {
      host.say(e.message);
    }
    host.canvas.focus();
  };

  if ('serviceWorker' in navigator && location.protocol !== 'file:')
    navigator.serviceWorker.register('sw.js').catch((e) => console.error('service worker: ' + e.message));
})();
