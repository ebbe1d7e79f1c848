// What the browser suites share: their command line, the app in a page at a phone's size, its pictures
// held to the native run's, the ways through the app that several suites take, and the runner.
//   node FILE.mjs SUITE --site DIR --tarot NATIVE_TAROT [--showcase NATIVE_SHOWCASE] --out DIR
// FILE is the suite's group (reading_and_back, phone_display, site_serving, journal, share, screen_reader,
// showcase); its header says what each of its suites checks.
import {existsSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {fail, fresh_folder, launch, seed, session, sleep, start_server} from './browser.mjs';

const argv = process.argv.slice(2);
const suite = argv[0];
const option = (name) => {
  const i = argv.indexOf(name);
  return i > 0 ? argv[i + 1] : undefined;
};
const absolute = (p) => (p ? resolve(p) : p);
export const site = absolute(option('--site')), tarot = absolute(option('--tarot')), showcase = absolute(option('--showcase'));
export const out = fresh_folder(option('--out') || `/tmp/tarot-browser-${suite}`);
if (!site || !existsSync(join(site, 'tarot.html'))) fail(`no site at ${site}: build it with scripts/web or scripts/setup --web`);

export const phone = {width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
export const big_phone = {width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true};

// The software path draws with the same code as the native headless run, but not with the same C math
// library (glibc there, musl in emscripten): nanosvg's arcs and round joins go through sinf, cosf, acosf
// and atan2f, whose last bits differ, and a few pixels at the edges of the card art come out a level or
// two apart. Every stop is held to that: none by more than 2 of 255, and at most 100 pixels of the app's
// 921,600 (the showcase's first screen draws its coin, all arcs, round joins and a radial gradient, seven
// times: 1,200 of its 786,432).
export const most_levels = 2;

export function expect_same(result, what, most_pixels = 100) {
  const bad = [];
  for (const [stop, {pixels, levels}] of Object.entries(result)) {
    console.log(`${what}: ${stop} differs in ${pixels} pixels` + (pixels > 0 ? `, by at most ${levels} of 255` : ''));
    if (pixels < 0 || pixels > most_pixels || levels > most_levels) bad.push(`${stop} (${pixels} pixels by ${levels})`);
  }
  if (bad.length) fail(`${what}: ${bad.join(', ')} differ from the native run; pictures in ${out}`);
}

// Two scene dumps hold the same objects with the same fields; numbers may differ by less than a logical
// pixel, as a touch at another pixel ratio lands a fraction of a pixel away. The frame count is left out.
export function scene_difference(a, b, path = 'scene') {
  if (typeof a === 'number' && typeof b === 'number') return Math.abs(a - b) < 1 ? '' : `${path}: ${a} and ${b}`;
  if (typeof a !== typeof b || Array.isArray(a) !== Array.isArray(b) || (a === null) !== (b === null))
    return `${path}: ${JSON.stringify(a)} and ${JSON.stringify(b)}`;
  if (typeof a !== 'object' || a === null) return a === b ? '' : `${path}: ${JSON.stringify(a)} and ${JSON.stringify(b)}`;
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const k of keys) {
    if (path === 'scene' && k === 'frame') continue;
    const d = scene_difference(a[k], b[k], `${path}.${k}`);
    if (d) return d;
  }
  return '';
}

// ?inline_art: art composed as it is first drawn, as in the native headless run, so that every stop's
// picture is the finished one however soon the worker thread would have been done.
export const same_as_native = '?software&inline_art&seed=' + seed;

export async function app_session(browser, base, viewport, query = same_as_native) {
  const page = await browser.newPage();
  const s = new session(page, out, 'tarot');
  s.logical_w = 720;
  s.logical_h = 1280;
  await s.open(base + 'tarot.html' + query, viewport);
  return s;
}

// ГАДАТЬ, СИТУАЦИЯ, ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ from the top of the menu.
export async function to_pnb_spread(s) {
  await s.tap(360, 780);
  await s.tap(360, 780);
  await s.tap(360, 910);
}

// ГАДАТЬ, СИТУАЦИЯ, ОДНА КАРТА from the top of the menu, and the card at `pick` of the picker's top row laid.
export async function lay_one_card(s, pick) {
  await s.tap(360, 780); await s.tap(360, 780); await s.tap(360, 780);
  await s.tap(360, 360); await s.tap(pick, 360); await s.tap(700, 1270);
}

// Everything the page committed is saved in IndexedDB.
export async function kept(s) {
  await s.page.waitForFunction(() => tarot_host.storage.saves > 0 && tarot_host.storage.busy === 0 && !tarot_host.storage.dirty,
                               {timeout: 10000});
}

// ДНЕВНИК from the top menu: the journal's list as the scene dump has it.
export async function open_journal(s) {
  await s.tap(360, 1200);
  const d = await s.dump();
  const list = d.objects.find((o) => o.type === '_dnevnik_contr');
  if (d.screen !== 'r_dnevnik' || !list) fail(`ДНЕВНИК opened ${d.screen}`);
  return list;
}
export const listed_entries = (list) => list.fields.listed.split(' ').filter(Boolean).map((e) => {
  const [kind, id] = e.split(':');
  return {kind, id};
});

// The id of the newest reading that the page's journal holds, read after a reload.
export async function newest_reading(s) {
  await s.page.reload();
  await s.started();
  const reading = listed_entries(await open_journal(s)).find((e) => e.kind === 'reading');
  if (!reading) fail('the journal lists no reading');
  return reading.id;
}

// The page controlled by its service worker, which answers it once the server is gone.
export async function controlled(s) {
  await s.page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, {once: true}));
  });
}

// A server closed with its connections: the page can reach nothing of it any more.
export async function stop_server(server) {
  await new Promise((r) => server.close(r));
  server.closeAllConnections?.();
}

// Runs the suite the command line names, one of `suites` (each called with the browser, the site's
// address and its server), on a server and in a browser of its own. Every suite compares with the
// native program but those `without_tarot`.
export async function run(suites, {without_tarot = []} = {}) {
  if (!suites[suite]) fail(`unknown suite ${suite}; one of ${Object.keys(suites).join(', ')}`);
  if (!tarot && !without_tarot.includes(suite)) fail('--tarot NATIVE_TAROT is needed');
  const {server, base} = await start_server(site);
  const browser = await launch();
  try {
    await suites[suite](browser, base, server);
    console.log(`${suite}: passed`);
  } finally {
    await browser.close();
    server.close();
    server.closeAllConnections?.();
  }
  await sleep(0);
}
