// Figures of the web build, in one run (headless Chromium on a localhost server, software WebGL):
//   first load    bytes the server sent for a first visit to the app, gzip, the service worker's
//                 fetches included
//   first frame   navigation to the first frame of the menu, median of 10 cold visits, beside the native
//                 program's start-up to its first menu frame (headless, median of 10)
//   frame times   while the picker is dragged and while a picked card grows (its ten frames, checked to
//                 have reached the card's full size, each presented): the program's work per frame (its
//                 frame log) and the frame intervals, p50 / p99 / worst, on WebGL and on the software canvas
//   journal copy  a copy of 10,000 readings uploaded into an empty journal, then the journal downloaded
//                 as a copy: the longest frame interval of each, checked to have merged and downloaded
//                 every reading
//   wasm tests    each test program under node against its native build
//   node bench/web_figures.mjs --site build-web/site --tarot build/app/tarot --native build --wasm build-wasm
import {spawnSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {launch, session, seed, sleep} from '../tests/web/browser.mjs';
import {serve} from '../web/serve.mjs';

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const i = argv.indexOf(name);
  return resolve(i >= 0 ? argv[i + 1] : fallback);
};
const site = option('--site', 'build-web/site'), tarot = option('--tarot', 'build/app/tarot');
const native_tree = option('--native', 'build'), wasm_tree = option('--wasm', 'build-wasm');

const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};
const ms = (v) => `${v.toFixed(1)} ms`;
const spread = (xs) => `p50 ${ms(quantile(xs, 0.5))}, p99 ${ms(quantile(xs, 0.99))}, worst ${ms(Math.max(...xs))} (${xs.length} frames)`;

let sent = [];
const server = await serve(site, '127.0.0.1', 0, (path, status, bytes) => sent.push({path, status, bytes}));
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await launch();
const phone = {width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true};

async function fresh_page() {
  const context = await browser.createBrowserContext();  // no cache, no service worker yet
  const page = await context.newPage();
  await page.setViewport(phone);
  return {context, page};
}

// ---- first load
{
  const {context, page} = await fresh_page();
  sent = [];
  await page.goto(base + 'tarot.html');
  await page.waitForFunction(() => typeof tarot_host !== 'undefined' && tarot_host.first_present.r_main, {timeout: 60000});
  await page.evaluate(async () => {
    const r = await navigator.serviceWorker.ready;
    if (r.installing || r.waiting) await new Promise((ok) => setTimeout(ok, 2000));
  });
  await new Promise((ok) => setTimeout(ok, 1000));
  const total = sent.reduce((n, s) => n + s.bytes, 0);
  const by_file = {};
  for (const s of sent) by_file[s.path] = (by_file[s.path] || 0) + s.bytes;
  console.log(`first load: ${(total / 1e6).toFixed(2)} MB sent, gzip (goal at most 3 MB), in ${sent.length} answers`);
  for (const [path, bytes] of Object.entries(by_file).sort((a, b) => b[1] - a[1]))
    console.log(`  ${path.padEnd(24)} ${(bytes / 1e3).toFixed(0).padStart(6)} kB`);
  await context.close();
}

// ---- first frame
{
  const times = [];
  for (let i = 0; i < 10; i++) {
    const {context, page} = await fresh_page();
    await page.goto(base + 'tarot.html');
    await page.waitForFunction(() => typeof tarot_host !== 'undefined' && tarot_host.first_present.r_main, {timeout: 60000});
    times.push(await page.evaluate(() => tarot_host.first_present.r_main));
    await context.close();
  }
  const native = [];
  const script = join(tmpdir(), `tarot-first-frame-${process.pid}.txt`);
  writeFileSync(script, 'wait 2\nquit\n');  // the loader's frame, then the menu's
  for (let i = 0; i < 10; i++) {
    const t0 = performance.now();
    const r = spawnSync(tarot, ['--headless', '--script', script], {encoding: 'utf8'});
    if (r.status !== 0) throw new Error('native run failed: ' + r.stderr);
    native.push(performance.now() - t0);
  }
  console.log(`first menu frame: browser ${ms(median(times))} from navigation, median of 10 cold visits ` +
              `(${times.map((t) => t.toFixed(0)).join(', ')}); goal at most 1500 ms`);
  console.log(`  native: ${ms(median(native))} from process start to its first menu frame and exit, headless, median of 10`);
}

// ---- frame times
for (const query of ['', 'software&']) {
  const page = await browser.newPage();
  const s = new session(page, '/tmp', 'figures');
  s.logical_w = 720;
  s.logical_h = 1280;
  await s.open(`${base}tarot.html?${query}frame_log&seed=${seed}`, phone);
  await s.tap(360, 780); await s.tap(360, 780); await s.tap(360, 910);
  await s.tap(140, 360);
  const frames_so_far = async () => (await page.evaluate(() => Module.FS.readFile('/tmp/frames.log', {encoding: 'utf8'})))
    .trim().split('\n').map((l) => l.split(' ').map(Number));
  // Every animation frame's time, from now on; each measure takes those of its own action.
  await page.evaluate(() => {
    window.figure_times = [];
    const tick = (t) => { window.figure_times.push(t); requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  });
  const intervals = async (action) => {
    const first = await page.evaluate(() => window.figure_times.length);
    const before = (await frames_so_far()).length;
    await action();
    const after = await frames_so_far();
    const t = await page.evaluate((i) => window.figure_times.slice(i), first);
    const gaps = t.slice(1).map((v, i) => v - t[i]);
    return {work: after.slice(before).map((l) => l[3]), gaps};
  };
  const drag = await intervals(async () => {
    for (let k = 0; k < 3; k++) {
      await s.drag(360, 1100, 500);
      await s.drag(360, 500, 1100);
    }
  });
  // A pick's growth: from the frame that takes the tap, 0.1 + 0.05 a frame up to 0.6, ten frames. The
  // program's frames are told apart by the page's frame count when the finger lifts; the run counts only
  // if the card reached its full size in them, every one of them presented.
  const frames_now = async () => {
    const [log, frames] = await Promise.all([frames_so_far(), page.evaluate(() => tarot_host.frames)]);
    return log[log.length - 1][0] - frames;  // the log's frame numbers less the page's
  };
  await page.evaluate(() => addEventListener('touchend', () => { window.lifted_at = tarot_host.frames; }, {capture: true}));
  const offset = await frames_now();
  await s.tap(100, 360);
  const picked = (await s.dump()).objects.find((o) => o.type === '_kards' && o.fields.vibrali === 1);
  if (!picked || Math.abs(picked.fields.scl - 0.6) > 1e-9) throw new Error('the growth did not play to its end');
  const tapped = (await page.evaluate(() => window.lifted_at)) + offset + 1;
  const grown = (await frames_so_far()).filter((l) => l[0] >= tapped && l[0] < tapped + 10);
  if (grown.length !== 10 || grown.some((l) => l[2] !== 1)) throw new Error('the growth did not present each of its ten frames');
  const grow = {work: grown.map((l) => l[3]), gaps: grown.slice(1).map((l, i) => l[1] - grown[i][1])};
  const path = query ? 'software canvas' : 'WebGL';
  console.log(`frames dragging the picker, ${path}: work ${spread(drag.work)}; intervals ${spread(drag.gaps)}`);
  console.log(`frames while the card grows, ${path}: work ${spread(grow.work)}; intervals ${spread(grow.gaps)}, ` +
              `${grow.gaps.filter((g) => g > 33.4).length} over 33 ms (goal: none)`);
  await page.close();
}
console.log('  (work: the program\'s frame, input to presenting, from its frame log; intervals: between the page\'s');
console.log('   animation frames. Goal: p99 at most 16.7 ms while dragging.)');

// ---- a copy of 10,000 readings, up and down again
{
  const count = 10000;
  const work = mkdtempSync(join(tmpdir(), 'tarot-copy-'));
  const entries = [];
  for (let i = 0; i < count; i++) {
    const t = new Date(Date.UTC(2027, 0, 5, 7) + i * 60000).toISOString().slice(0, 19);
    entries.push({id: (i + 1).toString(16).padStart(32, '0'), kind: 'reading', time: t + '+00:00', spread: 'p n b',
                  title: 'ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ', note: '',
                  cards: [0, 1, 2].map((k) => ({card: (i * 7 + k * 5) % 22, reversed: false}))});
  }
  const upload = join(work, 'copy.json');
  writeFileSync(upload, JSON.stringify({format: 'tarot-journal', version: 1, entries}));
  const {context, page} = await fresh_page();
  const s = new session(page, work, 'figures');
  s.logical_w = 720;
  s.logical_h = 1280;
  await s.open(`${base}tarot.html?seed=${seed}`, phone);
  await s.tap(360, 1200);  // ДНЕВНИК
  await s.tap(530, 60);    // СТАТИСТИКА
  await page.evaluate(() => {
    window.copy_times = [];
    const tick = (t) => { window.copy_times.push(t); requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  });
  const longest_interval = () => page.evaluate(() => {
    const t = window.copy_times.splice(0);
    return Math.max(...t.slice(1).map((v, i) => v - t[i]));
  });
  const [chooser] = await Promise.all([page.waitForFileChooser({timeout: 10000}), s.tap(525, 1200)]);  // ЗАГРУЗИТЬ КОПИЮ
  await chooser.accept([upload]);
  await page.waitForFunction(() => !document.getElementById('message').hidden, {timeout: 60000});
  const said = await page.evaluate(() => document.querySelector('#message p').textContent);
  if (!said.includes(`${count}\u00A0записей`)) throw new Error('the upload did not merge every reading: ' + said);
  await page.click('#message button');
  await s.frames(10);
  const up = await longest_interval();
  const cdp = await page.createCDPSession();
  const downloads = join(work, 'downloads');
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads, browserContextId: context.id});
  await s.tap(195, 1200);  // СОХРАНИТЬ КОПИЮ
  const done = () => existsSync(downloads) && readdirSync(downloads).find((f) => f.endsWith('.json'));
  for (let i = 0; i < 300 && !done(); i++) await sleep(100);
  if (!done()) throw new Error('no copy was downloaded');
  await s.frames(10);
  const down = await longest_interval();
  const back = JSON.parse(readFileSync(join(downloads, done()), 'utf8')).entries.filter((e) => e.kind === 'reading');
  if (back.length !== count) throw new Error(`the download holds ${back.length} readings, not ${count}`);
  console.log(`journal copy of ${count} readings, WebGL: upload merged with the longest frame interval ${ms(up)}, ` +
              `download ${ms(down)}`);
  await context.close();
  rmSync(work, {recursive: true, force: true});
}

// ---- wasm test programs against native
const programs = ['tests/engine/engine_tests', 'tests/platform/platform_tests', 'tests/platform/sdl_tests',
                  'tests/app/app_tests', 'tests/app/app_sdl_tests', 'tests/showcase/showcase_tests'];
for (const p of programs) {
  const time = (cmd, args) => {
    const t0 = performance.now();
    const r = spawnSync(cmd, args, {encoding: 'utf8', env: {...process.env, SDL_VIDEODRIVER: 'offscreen'}});
    return {ms: performance.now() - t0, ok: r.status === 0};
  };
  if (!existsSync(join(native_tree, p)) || !existsSync(join(wasm_tree, p + '.js'))) continue;
  const n = time(join(native_tree, p), []);
  const w = time('/usr/bin/node', ['--no-experimental-fetch', join(wasm_tree, p + '.js')]);
  console.log(`wasm tests: ${p.split('/').pop().padEnd(16)} native ${ms(n.ms).padStart(10)}, node ${ms(w.ms).padStart(10)} ` +
              `(${(w.ms / n.ms).toFixed(1)}x)${n.ok && w.ok ? '' : ' FAILED'}`);
}

await browser.close();
server.close();
server.closeAllConnections?.();
