// The browser tests: the site served on 127.0.0.1 and played in Debian's Chromium under Puppeteer.
//   node run.mjs SUITE --site DIR --tarot NATIVE_TAROT [--showcase NATIVE_SHOWCASE] --out DIR
//   touch_reading  360 x 640 at DPR 2, by touch: a whole reading, the gallery, the about page, Back through
//                  history (on the top menu it leaves the page); every stop's canvas the same, pixel for pixel, as the native headless run's
//   phone_sizes    412 x 915 at DPR 2.625: letterboxed at the device's pixels, the same positions, the
//                  bars carrying the sky and the viewer's veil (software canvas and WebGL), a rotation to
//                  landscape and back that keeps the state, and no stray last rows in either
//   offline        once loaded, the site starts and plays with its server gone; its index links only
//                  what starts offline (the showcase once it has run)
//   not_isolated   from a server without the isolation headers: the programs without threads
//   first_entry    the page as its tab's first entry: Back on the top menu changes nothing; every Back
//                  below it reaches the app, after leaving the page and coming back, and after a reload
//   lost_context   the page's splash gone once the program draws; the WebGL context lost and restored on
//                  the about page: the same picture again, taps that still reach the app, no warnings of
//                  the lost context's objects; the art composed on the worker thread, as users get it
//   growth         a picked card's growth on WebGL, its art composed on the worker thread: every frame of
//                  it presented, the card larger in each (its timing is measured in bench/web_figures.mjs)
//   showcase       a desktop viewport: the thirteen screens by Enter, typed text on the keyword screen,
//                  the mouse, F1, and the links: a message in the page, an address in a new tab
//   installable    Chromium's installability check of the app's page
//   journal_reload a reading by touch, found in the journal after a reload, and again offline
//   journal_tabs   two tabs at once, each saving a reading by touch: after a reload each lists both
//   journal_note   a note typed into the page's text box by input events alone, found after a reload
//   journal_copy   the journal downloaded as a copy, the site's data cleared, the copy uploaded: the
//                  readings are back, and today's card stays the one drawn after the clearing
//   phone_typing   the page's text box on the showcase's keyword screen: keys, composed text as Android
//                  keyboards send it, Backspace, and Enter that leaves it
//   share          a finished reading shared: a stubbed navigator.share gets the PNG, the same as the
//                  native run's share picture at the same pixels; without sharing, it is downloaded
//   screen_reader  the page's mirror of the screen in the accessibility tree on every stop of a reading,
//                  the gallery, a description and the about page; its buttons activated by click and by
//                  keyboard do what a tap there does; the live region says each new screen and each card
import {existsSync, readFileSync, readdirSync, writeFileSync} from 'node:fs';
import {spawnSync} from 'node:child_process';
import {join, resolve} from 'node:path';
import {canvas_place, differing, largest_difference, fail, fresh_folder, image_size, launch, pixels, seed, session, sleep,
        start_server} from './browser.mjs';

const argv = process.argv.slice(2);
const suite = argv[0];
const option = (name) => {
  const i = argv.indexOf(name);
  return i > 0 ? argv[i + 1] : undefined;
};
const absolute = (p) => (p ? resolve(p) : p);
const site = absolute(option('--site')), tarot = absolute(option('--tarot')), showcase = absolute(option('--showcase'));
const out = fresh_folder(option('--out') || `/tmp/tarot-browser-${suite}`);
if (!site || !existsSync(join(site, 'tarot.html'))) fail(`no site at ${site}: build it with scripts/web or scripts/setup --web`);

const phone = {width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const big_phone = {width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true};

// The software path draws with the same code as the native headless run, but not with the same C math
// library (glibc there, musl in emscripten): nanosvg's arcs and round joins go through sinf, cosf, acosf
// and atan2f, whose last bits differ, and a few pixels at the edges of the card art come out a level or
// two apart. Every stop is held to that: none by more than 2 of 255, and at most 100 pixels of the app's
// 921,600 (the showcase's first screen draws its coin, all arcs, round joins and a radial gradient, seven
// times: 1,200 of its 786,432).
const most_levels = 2;

function expect_same(result, what, most_pixels = 100) {
  const bad = [];
  for (const [stop, {pixels, levels}] of Object.entries(result)) {
    console.log(`${what}: ${stop} differs in ${pixels} pixels` + (pixels > 0 ? `, by at most ${levels} of 255` : ''));
    if (pixels < 0 || pixels > most_pixels || levels > most_levels) bad.push(`${stop} (${pixels} pixels by ${levels})`);
  }
  if (bad.length) fail(`${what}: ${bad.join(', ')} differ from the native run; pictures in ${out}`);
}

// Two scene dumps hold the same objects with the same fields; numbers may differ by less than a logical
// pixel, as a touch at another pixel ratio lands a fraction of a pixel away. The frame count is left out.
function scene_difference(a, b, path = 'scene') {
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
const same_as_native = '?software&inline_art&seed=' + seed;

async function app_session(browser, base, viewport, query = same_as_native) {
  const page = await browser.newPage();
  const s = new session(page, out, 'tarot');
  s.logical_w = 720;
  s.logical_h = 1280;
  await s.open(base + 'tarot.html' + query, viewport);
  return s;
}

// ГАДАТЬ, СИТУАЦИЯ, ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ from the top of the menu.
async function to_pnb_spread(s) {
  await s.tap(360, 780);
  await s.tap(360, 780);
  await s.tap(360, 910);
}

// The bars of a page's picture of the app at 412 x 915: the whole bar is sky, not black, and where the
// canvas's edge rows show only the backdrop (`mirrored`: the top, the bottom or both), the rows beside
// them are those rows mirrored: the backdrop goes on. Gives the bars' mean level. `levels`: how far a
// channel may be off, as WebGL's page picture is scaled by a fraction of a pixel.
function expect_sky_bars(file, what, mirrored, levels = 2) {
  const {w, h} = image_size(file);
  const c = canvas_place(w, h, 720, 1280);
  if (c.y < 100) fail(`${what}: no bars above and below the canvas (${JSON.stringify(c)} in ${w} x ${h})`);
  const pairs = {top: [c.y - 1 - levels, c.y + levels], bottom: [c.y + c.h + levels, c.y + c.h - 1 - levels]};
  for (const [bar, edge] of mirrored.map((m) => pairs[m])) {
    const a = pixels(file, 0, bar, w, 1), b = pixels(file, 0, edge, w, 1);
    let off = 0;
    for (let i = 0; i < a.length; i++) off += Math.abs(a[i] - b[i]) > levels + 2;
    if (off > a.length / 100) fail(`${what}: bar row ${bar} is not the mirror of canvas row ${edge} (${off} channels off)`);
  }
  const top = pixels(file, 0, 0, w, c.y), bottom = pixels(file, 0, c.y + c.h, w, h - c.y - c.h);
  const mean = (p) => p.reduce((n, v) => n + v, 0) / p.length;
  const blue = (p) => mean(p.filter((v, i) => i % 3 === 2));
  console.log(`${what}: bars of mean ${mean(top).toFixed(1)} and ${mean(bottom).toFixed(1)}, blue ${blue(top).toFixed(1)} and ${blue(bottom).toFixed(1)}`);
  if (!(blue(top) > 6 && blue(bottom) > 6)) fail(`${what}: the bars are black, not the sky`);
  return (mean(top) + mean(bottom)) / 2;
}

// A backdrop's last row that lets through what lies beneath differs from the rows above it all along its
// width, where the sky changes by a fraction of a level from row to row.
function expect_no_stray_rows(file, what) {
  const {w, h} = image_size(file);
  const c = canvas_place(w, h, 720, 1280);
  const row = (y) => pixels(file, c.x, y, c.w, 1);
  const last = c.y + c.h - 1;
  for (const y of [last, last - 1]) {
    const a = row(y), b = row(y - 2);
    let step = 0;
    for (let i = 0; i < a.length; i++) step += a[i] - b[i];
    step /= a.length;
    console.log(`${what}: canvas row ${y} is ${step.toFixed(2)} levels from row ${y - 2} on average`);
    if (Math.abs(step) > 1) fail(`${what}: canvas row ${y} stands out from the rows above it by ${step.toFixed(2)} levels`);
  }
}

// The index page offline: every link it shows starts its program there, and the showcase is linked
// exactly when it can start (`showcase_kept`), else shown as needing the network once.
async function expect_offline_index(browser, page, base, showcase_kept) {
  await page.goto(base + 'index.html');
  await page.waitForFunction(() => document.getElementById('showcase').hidden !== document.getElementById('showcase-offline').hidden);
  const links = await page.evaluate(() => [...document.querySelectorAll('a[href]')]
                                           .filter((a) => a.offsetParent !== null).map((a) => a.href));
  const note = await page.evaluate(() => !document.getElementById('showcase-offline').hidden);
  console.log(`offline index: links ${links.map((l) => new URL(l).pathname).join(', ')}` + (note ? '; the showcase needs the network' : ''));
  if (links.some((l) => l.endsWith('/showcase.html')) !== showcase_kept || note === showcase_kept)
    fail(`offline, the index ${showcase_kept ? 'does not link' : 'links'} the showcase, which ${showcase_kept ? 'it kept' : 'never ran'}`);
  for (const link of links) {
    const p = await browser.newPage();
    await p.setOfflineMode(true);
    await p.goto(link + '?software');
    await p.waitForFunction(() => typeof tarot_host !== 'undefined' && tarot_host.presents > 0, {timeout: 30000})
      .catch(() => fail(`offline, the index links ${link}, which does not start`));
    await p.close();
  }
}

// ГАДАТЬ, СИТУАЦИЯ, ОДНА КАРТА from the top of the menu, and the card at `pick` of the picker's top row laid.
async function lay_one_card(s, pick) {
  await s.tap(360, 780); await s.tap(360, 780); await s.tap(360, 780);
  await s.tap(360, 360); await s.tap(pick, 360); await s.tap(700, 1270);
}

// Everything the page committed is saved in IndexedDB.
async function kept(s) {
  await s.page.waitForFunction(() => tarot_host.storage.saves > 0 && tarot_host.storage.busy === 0 && !tarot_host.storage.dirty,
                               {timeout: 10000});
}

// ДНЕВНИК from the top menu: the journal's list as the scene dump has it.
async function open_journal(s) {
  await s.tap(360, 1200);
  const d = await s.dump();
  const list = d.objects.find((o) => o.type === '_dnevnik_contr');
  if (d.screen !== 'r_dnevnik' || !list) fail(`ДНЕВНИК opened ${d.screen}`);
  return list;
}
const listed_entries = (list) => list.fields.listed.split(' ').filter(Boolean).map((e) => {
  const [kind, id] = e.split(':');
  return {kind, id};
});

// The id of the newest reading that the page's journal holds, read after a reload.
async function newest_reading(s) {
  await s.page.reload();
  await s.started();
  const reading = listed_entries(await open_journal(s)).find((e) => e.kind === 'reading');
  if (!reading) fail('the journal lists no reading');
  return reading.id;
}

const suites = {
  async touch_reading(browser, base) {
    const s = await app_session(browser, base, phone);
    const m = await s.mapping();
    if (m.w !== 720 || m.h !== 1280) fail(`the drawing buffer is ${m.w} x ${m.h}, not 720 x 1280 at DPR 2`);
    await s.stop('menu');
    // A second finger while the first is down starts no press of its own: its tap on ГАДАТЬ does nothing.
    const cdp = await s.page.createCDPSession();
    const free = await s.to_page(700, 1250), button = await s.to_page(360, 780);  // clear of the journal's control
    const point = (p, id) => ({x: p.x, y: p.y, id});
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [point(free, 0)]});
    await s.frames(2);
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [point(free, 0), point(button, 1)]});
    await s.frames(2);
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: [point(free, 0)]});
    await s.frames(2);
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    s.script.push('tap 700 1250');  // what the first finger alone did
    await s.settle();
    await s.stop('menu_after_two_fingers');

    await to_pnb_spread(s);
    await s.stop('spread');
    await s.tap(140, 360);                 // the first position opens the picker
    await s.drag(360, 1100, 700);          // the grid scrolled up and down again
    await s.drag(360, 700, 1100);
    await s.stop('picker');
    await s.tap(100, 360);                 // a pick, grown
    await s.stop('picked');
    await s.tap(600, 1200);                // closes the picker
    await s.tap(360, 360); await s.tap(270, 360); await s.tap(600, 1200);
    await s.tap(580, 360); await s.tap(440, 360); await s.tap(600, 1200);
    await s.stop('reading');               // three cards and the interpretation list
    await s.tap(360, 360);                 // the middle card's description
    await s.stop('description');
    await s.tap(360, 360);                 // its card enlarged
    await s.stop('enlarged');
    await s.tap(700, 1270);                // small again
    await s.drag(360, 1000, 600);          // the text scrolled
    await s.stop('scrolled');
    await s.back();                        // Back closes the description
    await s.stop('spread_after_description');
    await s.back();                        // and leaves the spread: the interstitial
    await s.stop('interstitial');
    await s.tap(360, 640);                 // closes it
    await s.back(); await s.back();        // the menu's top level
    await s.stop('menu_top');
    await s.tap(360, 1040);                // ГАЛЕРЕЯ КАРТ ТАРО
    await s.drag(360, 1200, 700);
    await s.stop('gallery');
    await s.tap(440, 430);                 // a card of the scrolled grid
    await s.stop('gallery_description');
    await s.back(); await s.back();
    await s.tap(360, 910);                 // ПРОЧИТАТЬ ПРО КАРТЫ ТАРО
    await s.stop('about');
    await s.drag(360, 900, 600);
    await s.stop('about_dragged');
    await s.back();
    await s.stop('menu_end');
    if (s.errors.length) fail('the page reported errors: ' + s.errors.join('; '));
    expect_same(s.compare_with_native(tarot), 'touch reading');

    // Back on the top menu: the page holds no entry there, so the browser goes back for real, out of the
    // page, to the one before it.
    await s.page.evaluate(() => history.back());
    await s.page.waitForFunction(() => location.href === 'about:blank', {timeout: 10000})
        .catch(() => fail('Back on the top menu kept the page'));
    console.log('touch reading: Back on the top menu left the page for the one before it');
  },

  async first_entry(browser, base) {
    // The page as its tab's first entry, as an installed app's window or a new tab starts: Back on the top
    // menu has nowhere to go and changes nothing; below it, every Back reaches the app, also after
    // leaving the page and coming back to it.
    const url = base + 'tarot.html' + same_as_native;
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Target.createTarget', {url});
    const page = await (await browser.waitForTarget((t) => t.url() === url)).page();
    const s = new session(page, out, 'tarot');
    s.logical_w = 720;
    s.logical_h = 1280;
    await page.setViewport(phone);
    await s.started();
    const entries = await page.evaluate(() => history.length);
    if (entries !== 1) fail(`the page is not its tab's first entry: the history holds ${entries}`);
    const unchanged = async (what) => {
      const before = await s.dump();
      for (let i = 0; i < 3; i++) {
        await page.evaluate(() => history.back());
        await s.frames(10);
      }
      const moved = scene_difference(before, await s.dump());
      if (moved) fail(`${what}: Back on the top menu changed the app: ${moved}`);
      if (!page.url().includes('tarot.html')) fail(`${what}: Back on the top menu left the page`);
    };
    // Down every kind of level from the top menu and up again, Back by Back, checked by the scene.
    const where = async () => {
      const d = await s.dump();
      const layer = d.objects.some((o) => o.type === '_opisanie_karti') ? '+description' : '';
      return d.screen + (d.screen === 'r_main' ? ':' + d.globals.menu : '') + layer;
    };
    const expect_at = async (want, after) => {
      const got = await where();
      if (got !== want) fail(`after ${after} the app is at ${got}, not ${want}`);
    };
    const climb = async (what) => {
      await s.tap(360, 780); await expect_at('r_main:rasklad', `${what}: ГАДАТЬ`);
      await s.tap(360, 780); await expect_at('r_main:situaciya', `${what}: СИТУАЦИЯ`);
      await s.back(); await expect_at('r_main:rasklad', `${what}: Back from СИТУАЦИЯ`);
      await s.back(); await expect_at('r_main:start', `${what}: Back from ГАДАТЬ`);
      await s.tap(360, 1040); await expect_at('r_galereya', `${what}: the gallery`);
      await s.tap(100, 360); await expect_at('r_galereya+description', `${what}: a card of the gallery`);
      await s.back(); await expect_at('r_galereya', `${what}: Back from the description`);
      await s.back(); await expect_at('r_main:start', `${what}: Back from the gallery`);
      await s.tap(360, 910); await expect_at('r_pro_taro', `${what}: the about page`);
      await s.back(); await expect_at('r_main:start', `${what}: Back from the about page`);
    };
    await unchanged('first entry');
    await climb('first entry');
    await unchanged('first entry, after the climb');
    // Away to another page and back again, by the browser's own Back.
    await page.goto('about:blank');
    await page.goBack();
    await s.started();
    s.forget_mapping();
    await expect_at('r_main:start', 'coming back to the page');
    await climb('coming back');
    await page.reload();
    await s.started();
    await climb('a reload');
    if (s.errors.length) fail('the page reported errors: ' + s.errors.join('; '));
    console.log('first entry: Back on the top menu changed nothing; below it every Back reached the app');
  },

  async phone_sizes(browser, base) {
    // The same taps at 360 x 640 and at 412 x 915: the same scene, object for object.
    const small = await app_session(browser, base, phone);
    await to_pnb_spread(small);
    await small.tap(140, 360);
    const small_scene = await small.dump();
    await small.page.close();

    const s = await app_session(browser, base, big_phone);
    const m = await s.mapping();
    const want_w = Math.floor(412 * 2.625), want_h = Math.floor(915 * 2.625);
    if (m.w !== want_w || m.h !== want_h)
      fail(`the drawing buffer is ${m.w} x ${m.h}, not the page's size times its pixel ratio (${want_w} x ${want_h})`);
    await s.stop('menu');
    const menu_bars = expect_sky_bars(join(out, 'browser_menu.png'), 'the menu', ['top', 'bottom']);
    await to_pnb_spread(s);
    await s.tap(140, 360);
    await s.stop('picker');
    const scene = await s.dump();
    const moved = scene_difference(small_scene, scene);
    if (moved) fail('the scene at 412 x 915 differs from the one at 360 x 640: ' + moved);
    // Crisp: the very pixels of the native run at this output size.
    expect_same(s.compare_with_native(tarot, `${want_w}x${want_h}`), '412 x 915');

    // Landscape and back: the state stays, and the picture comes back the same.
    await s.canvas_png(join(out, 'before_rotation.png'));
    await s.page.setViewport({...big_phone, width: 915, height: 412, isLandscape: true});
    await s.frames(20);
    const landscape = await s.mapping();
    if (landscape.w !== Math.floor(915 * 2.625)) fail(`landscape: the drawing buffer is ${landscape.w} wide`);
    await s.canvas_png(join(out, 'landscape.png'));
    await s.page.setViewport(big_phone);
    await s.frames(20);
    await s.canvas_png(join(out, 'after_rotation.png'));
    const rotated = scene_difference(scene, await s.dump());
    if (rotated) fail('rotating the phone changed the scene: ' + rotated);
    const n = differing(join(out, 'before_rotation.png'), join(out, 'after_rotation.png'), join(out, 'diff_rotation.png'));
    console.log(`rotation: the picture after it differs in ${n} pixels`);
    if (n !== 0) fail('rotating the phone changed the picture');

    // The viewer's veil darkens the bars with the sky, and its canvas's last rows run on from those above
    // them, here and in landscape: no row shows what lies beneath the backdrop.
    await s.tap(100, 360);   // a pick, grown
    await s.tap(600, 1200);  // closes the picker; the slot's card opens the viewer
    await s.tap(140, 360);
    await s.canvas_png(join(out, 'viewer_page.png'));
    const viewer_bars = expect_sky_bars(join(out, 'viewer_page.png'), 'the viewer', ['top']);
    if (!(viewer_bars < menu_bars * 0.6)) fail(`the viewer's veil does not reach the bars (${viewer_bars} against ${menu_bars})`);
    expect_no_stray_rows(join(out, 'viewer_page.png'), 'the viewer');
    await s.page.setViewport({...big_phone, width: 915, height: 412, isLandscape: true});
    await s.frames(20);
    await s.canvas_png(join(out, 'viewer_landscape.png'));
    expect_no_stray_rows(join(out, 'viewer_landscape.png'), 'the viewer in landscape');

    // The same through WebGL, as users get it: the bars of the page as shown.
    const gl = await app_session(browser, base, big_phone, '?inline_art&seed=' + seed);
    await (await gl.page.$('#canvas')).screenshot({path: join(out, 'menu_webgl.png')});
    expect_sky_bars(join(out, 'menu_webgl.png'), 'the menu on WebGL', ['top', 'bottom'], 4);
    await gl.page.close();
    if (s.errors.length) fail('the page reported errors: ' + s.errors.join('; '));
  },

  async offline(browser, base, server) {
    const s = await app_session(browser, base, phone);
    await s.page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller)
        await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, {once: true}));
    });
    await new Promise((r) => server.close(r));  // no server any more, and no network either
    server.closeAllConnections?.();
    await s.page.setOfflineMode(true);
    s.script = [];
    s.stops = [];
    await s.page.reload();
    await s.started();  // isolated by the service worker's answers alone
    await s.stop('menu');
    // ГАДАТЬ, СИТУАЦИЯ, ОДНА КАРТА; the slot, the picker's first card, closed once grown.
    await s.tap(360, 780); await s.tap(360, 780); await s.tap(360, 780);
    await s.tap(360, 360); await s.tap(100, 360); await s.tap(700, 1270);
    await s.stop('reading');
    if (s.errors.length) fail('the page reported errors: ' + s.errors.join('; '));
    expect_same(s.compare_with_native(tarot), 'offline');

    // The index, offline, before the showcase ever ran: it links only what starts, and says what the
    // showcase needs. Once the showcase has run online, the offline index links it, and it starts.
    await expect_offline_index(browser, s.page, base, false);
    const again = await start_server(site, true, new URL(base).port);
    await s.page.setOfflineMode(false);
    const online = await browser.newPage();
    await online.goto(base + 'showcase.html?software');
    await online.waitForFunction(() => typeof tarot_host !== 'undefined' && tarot_host.presents > 0, {timeout: 30000});
    await online.close();
    await new Promise((r) => again.server.close(r));
    again.server.closeAllConnections?.();
    await s.page.setOfflineMode(true);
    await expect_offline_index(browser, s.page, base, true);
  },

  async not_isolated(browser) {
    // A server without the isolation headers, as plain http on a local network is: no threads there, so
    // the page runs the programs built without them, which draw the same.
    const {server, base} = await start_server(site, false);
    try {
      const page = await browser.newPage();
      const s = new session(page, out, 'tarot');
      s.logical_w = 720;
      s.logical_h = 1280;
      await s.open(base + 'tarot.html' + same_as_native, phone, false);
      const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((r) => new URL(r.name).pathname));
      if (!loaded.includes('/single/tarot.wasm') || loaded.includes('/tarot.wasm'))
        fail('the page did not run the programs without threads: it loaded ' + loaded.join(', '));
      await s.stop('menu');
      await to_pnb_spread(s);
      await s.tap(140, 360);
      await s.tap(100, 360);
      await s.stop('picked');
      if (s.errors.length) fail('the page reported errors: ' + s.errors.join('; '));
      expect_same(s.compare_with_native(tarot), 'not isolated');
    } finally {
      server.close();
      server.closeAllConnections?.();
    }
  },

  async lost_context(browser, base) {
    // WebGL and art composed on the worker thread: the page as users get it.
    const s = await app_session(browser, base, phone, '?seed=' + seed);
    const worker = await s.page.evaluate(() => performance.getEntriesByType('resource').some((r) => r.name.endsWith('/tarot.worker.js')));
    if (!worker) fail('the page started no worker thread (tarot.worker.js was never loaded)');
    if (!(await s.page.evaluate(() => document.getElementById('splash').hidden))) fail('the splash still covers the program');
    await s.tap(360, 910);  // ПРОЧИТАТЬ ПРО КАРТЫ ТАРО
    await s.drag(360, 900, 700);
    const shot = async (name) => {
      const c = await s.page.$('#canvas');
      await c.screenshot({path: join(out, name)});
    };
    await shot('before_loss.png');
    const lost = await s.page.evaluate(async () => {
      const c = document.getElementById('canvas');
      const gl = c.getContext('webgl2') || c.getContext('webgl');
      const ext = gl && gl.getExtension('WEBGL_lose_context');
      if (!ext) return 'no WEBGL_lose_context';
      ext.loseContext();
      await new Promise((r) => setTimeout(r, 300));
      ext.restoreContext();
      await new Promise((r) => setTimeout(r, 300));
      return tarot_host.context_losses === 1 ? '' : 'the page saw no loss';
    });
    if (lost) fail(lost);
    await s.frames(30);
    await shot('after_loss.png');
    const n = differing(join(out, 'before_loss.png'), join(out, 'after_loss.png'), join(out, 'diff_loss.png'));
    console.log(`lost context: the about page after the loss differs in ${n} pixels`);
    if (n !== 0) fail('the about page did not redraw the same after the lost context');
    // Touch still reaches the app: Back to the menu, and a tap on ГАДАТЬ opens its level.
    await s.back();
    await s.tap(360, 780);
    const menu = (await s.dump()).globals.menu;
    if (menu !== 'rasklad') fail(`after the lost context a tap on ГАДАТЬ left the menu at ${menu}`);
    const stale = s.warnings.filter((w) => /INVALID_OPERATION|does not belong to this context/.test(w));
    console.log(`lost context: ${stale.length} WebGL warnings of objects from the lost context`);
    if (stale.length) fail(`WebGL warned of the lost context's objects: ${stale.slice(0, 3).join('; ')}`);
    if (s.errors.length) fail('the page reported errors: ' + s.errors.join('; '));
  },

  async growth(browser, base) {
    const s = await app_session(browser, base, phone, '?seed=' + seed);
    await to_pnb_spread(s);
    await s.tap(140, 360);  // the picker
    // Each frame from here on: whether it reached the page, and the picked card's scale in it.
    await s.page.evaluate(() => {
      window.growth = [];
      const done = tarot_host.frame_done;
      let presents = tarot_host.presents;
      tarot_host.frame_done = (...args) => {
        const scene = JSON.parse(Module.UTF8ToString(Module._tarot_host_test_dump()));
        const picked = scene.objects.find((o) => o.type === '_kards' && o.fields.vibrali === 1);
        window.growth.push({presented: tarot_host.presents > presents, scl: picked ? picked.fields.scl : null});
        presents = tarot_host.presents;
        done(...args);
      };
    });
    await s.tap(100, 360);  // a pick: from 0.1 it grows by 0.05 a frame, from the tap's own frame, to 0.6
    await s.page.waitForFunction(() => window.growth.some((f) => f.scl !== null && f.scl >= 0.6 - 1e-9), {timeout: 30000});
    const frames = await s.page.evaluate(() => window.growth);
    const first = frames.findIndex((f) => f.scl !== null);
    const last = frames.findIndex((f) => f.scl !== null && f.scl >= 0.6 - 1e-9);
    const grown = frames.slice(first, last + 1);
    console.log('growth: ' + grown.map((f) => `${f.scl.toFixed(2)}${f.presented ? '' : ' (not presented)'}`).join(', '));
    if (grown.length !== 10) fail(`the growth took ${grown.length} frames, not 10 (0.15 to 0.6 by 0.05)`);
    const missed = grown.filter((f) => !f.presented).length;
    if (missed) fail(`${missed} of the growth's ${grown.length} frames were not presented`);
    if (s.errors.length) fail('the page reported errors: ' + s.errors.join('; '));
  },

  async showcase(browser, base) {
    if (!showcase) fail('the showcase suite needs --showcase NATIVE_SHOWCASE');
    const page = await browser.newPage();
    const s = new session(page, out, 'showcase');
    s.logical_w = 1024;
    s.logical_h = 768;
    await s.open(base + 'showcase.html' + same_as_native, {width: 1024, height: 768, deviceScaleFactor: 1});
    await s.stop('01');
    for (let screen = 2; screen <= 13; screen++) {
      await s.key('Enter', 13);
      if (screen === 10) await s.type('[red]I[white] have [red]99[white][coin]');
      await s.stop(String(screen).padStart(2, '0'));
    }
    await s.mouse_drag(330, 300, 310, 300);  // the mouse narrows the word-wrap width
    await s.stop('13_narrower');
    await s.key('F1', 112);                   // free play, whose text moves with the frame count
    const free_play = (await s.dump()).screen;
    if (free_play !== 'r_testing_area') fail(`F1 went to ${free_play}, not to free play`);
    if (s.errors.length) fail('the page reported errors: ' + s.errors.join('; '));
    const result = s.compare_with_native(showcase);
    // The typewriter (screen 11) shows as many characters as frames have passed, and screen 12's effects
    // move with the frame count: the browser's frames between its Enter and the stop are not the native
    // run's 30.
    delete result['11'];
    delete result['12'];
    expect_same(result, 'showcase', 1200);

    // Back on the tags screen (Tab goes back): its links show the test message in the page and open
    // their address in a new tab.
    await s.key('F1', 112);
    for (let i = 0; i < 15 && (await s.dump()).screen !== 'r_test_tag_other'; i++) await s.key('Tab', 9);
    await s.canvas_png(join(out, 'links.png'));
    await s.click(210, 374);  // ME
    const shown = await page.evaluate(() => !document.getElementById('message').hidden &&
                                      document.querySelector('#message p').textContent);
    if (shown !== 'TEST MESSAGE') fail(`the test message is not in the page (${shown})`);
    await page.click('#message button');
    if (!(await page.evaluate(() => document.getElementById('message').hidden))) fail('OK did not close the message');
    const opened = page.browser().waitForTarget((t) => t.url().startsWith('https://example.org'), {timeout: 10000});
    const url_page = await s.to_page(380, 374);  // URL-PAGE; the new tab hides this one, whose frames then stop
    await page.mouse.move(url_page.x, url_page.y);
    await s.frames(2);
    await page.mouse.down();
    await s.frames(2);
    await page.mouse.up();
    const tab = await opened;
    if (tab.type() !== 'page' || (await tab.page()) === page) fail('the link did not open in a tab of its own');
    console.log('showcase: the links showed the message in the page and opened their address in a new tab');

    // The first screen's DOCUMENTATION opens the site's own copy of the README: a page cannot open a
    // file:// address.
    await (await tab.page()).close();
    await page.bringToFront();
    for (let i = 0; i < 20 && (await s.dump()).screen !== 'r_test'; i++) await s.key('Tab', 9);
    const docs = page.browser().waitForTarget((t) => t.url() === base + 'documentation.html', {timeout: 10000});
    const doc_link = await s.to_page(550, 614);
    await page.mouse.move(doc_link.x, doc_link.y);
    await s.frames(2);
    await page.mouse.down();
    await s.frames(2);
    await page.mouse.up();
    const doc_page = await (await docs).page();
    await doc_page.waitForSelector('h1', {timeout: 10000});
    const headings = await doc_page.evaluate(() => document.querySelectorAll('h2').length);
    if (headings < 5) fail(`the documentation page has ${headings} sections`);
    console.log(`showcase: DOCUMENTATION opened the site's documentation.html (${headings} sections)`);
  },

  async share(browser, base) {
    const now = '2027-01-05T10:00';
    const s = await app_session(browser, base, phone, same_as_native + '&now=' + now);
    const page = s.page;
    await page.emulateTimezone('UTC');
    const name = 'Таро ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ 2027-01-05 10.00.png';
    // A stubbed share sheet that keeps what it gets, and whether the tap's activation still held.
    const stub_share = (p) => p.evaluate(() => {
      window.shared_files = [];
      navigator.canShare = (data) => !!(data && data.files && data.files.length);
      navigator.share = async (data) => {
        const active = navigator.userActivation.isActive;
        const f = data.files[0];
        window.shared_files.push({name: f.name, type: f.type, active, bytes: Array.from(new Uint8Array(await f.arrayBuffer()))});
      };
    });
    // The finished "p n b" reading shared, its picture compared with the native one of the same script.
    const shared_reading = async (s, what, note, most_pixels) => {
      await to_pnb_spread(s);
      for (const [slot, pick] of [[140, 100], [360, 270], [580, 440]]) {
        await s.tap(slot, 360);
        await s.tap(pick, 360);
        await s.tap(600, 1200);
      }
      if (note) {
        await s.tap(150, 640);  // ЗАМЕТКА
        await s.type(note);
        await s.key('Escape', 8);
      }
      await s.tap(360, 640);  // ПОДЕЛИТЬСЯ
      if (note) await s.tap(220, 800);  // С ЗАМЕТКОЙ, a tap of its own: a fresh activation
      await s.page.waitForFunction(() => window.shared_files.length > 0, {timeout: 30000});
      const got = await s.page.evaluate(() => window.shared_files[0]);
      if (got.name !== name || got.type !== 'image/png') fail(`${what}: shared ${got.name} as ${got.type}`);
      if (!got.active) fail(`${what}: shared after the tap's user activation had gone`);
      const browser_png = join(out, `browser_${what}.png`);
      writeFileSync(browser_png, Buffer.from(got.bytes));
      const m = await s.mapping();
      // The native run at the page's pixels, so that its picture is drawn at the same scale.
      const data = fresh_folder(join(out, `native_${what}`));
      const script = join(out, `native_${what}.txt`);
      writeFileSync(script, s.script.join('\n') + '\n');
      const run = spawnSync(tarot, ['--headless', '--size', `${m.w}x${m.h}`, '--data', data, '--script', script],
                            {env: {...process.env, TAROT_RANDOM_SEED: String(seed), TAROT_NOW: now, TZ: 'UTC'}, encoding: 'utf8'});
      if (run.status !== 0) fail(`${what}: native run failed (${run.status}): ${run.stderr}`);
      const native_png = join(data, name);
      if (!existsSync(native_png)) fail(`${what}: the native run shared nothing: ` + run.stdout);
      const size = image_size(browser_png);
      if (size.w < 1080 || size.h < 1920) fail(`${what}: the picture is ${size.w} x ${size.h}`);
      const n = differing(browser_png, native_png, join(out, `diff_${what}.png`));
      const levels = n > 0 ? largest_difference(browser_png, native_png) : 0;
      console.log(`${what}: ${size.w} x ${size.h}, differs from the native picture in ${n} pixels by at most ${levels}`);
      if (n < 0 || n > most_pixels || levels > most_levels) fail(`${what}: the shared picture differs from the native one: ${n} pixels by ${levels}`);
      return {got, browser_png};
    };
    await stub_share(page);
    const {got, browser_png} = await shared_reading(s, 'share', '', 400);

    // Without sharing: a download of the same name.
    const downloads = fresh_folder(join(out, 'downloads'));
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    await page.evaluate(() => {
      navigator.canShare = undefined;
    });
    await s.tap(360, 640);
    const file = join(downloads, name);
    for (let i = 0; i < 100 && !existsSync(file); i++) await sleep(100);
    if (!existsSync(file)) fail('no download of the picture: ' + JSON.stringify(readdirSync(downloads)));
    if (readFileSync(file).compare(Buffer.from(got.bytes)) !== 0) fail('the download is not the shared picture');
    if (s.errors.length) fail('the page reported errors: ' + s.errors.join('; '));

    // With art composed on the worker thread, as users have it, and a note asked for: the picture is made
    // off the frame, and is still the native one (made at once), now with the note in it.
    const t = await app_session(browser, base, phone, '?software&seed=' + seed + '&now=' + now);
    await t.page.emulateTimezone('UTC');
    await stub_share(t.page);
    // The note's panel adds the edge of its frame's right-hand lines, which the two math libraries put a
    // level apart: a few hundred pixels more.
    const with_note = await shared_reading(t, 'share_with_note', 'Башня рядом: не бойся перемен.', 1200);
    const by_note = differing(with_note.browser_png, browser_png, join(out, 'diff_note.png'));
    console.log(`share_with_note: ${by_note} pixels from the picture without the note`);
    if (by_note < 2000) fail(`the note is not in the picture: ${by_note} pixels differ from the one without it`);
    if (t.errors.length) fail('the page reported errors: ' + t.errors.join('; '));

    // Without threads (a page that is not cross-origin isolated runs single/): the art is composed a level
    // at the end of each frame, the browser's own encoder makes the PNG, and it is still the native picture.
    const plain = await start_server(site, false);
    try {
      const u = new session(await browser.newPage(), out, 'tarot');
      u.logical_w = 720;
      u.logical_h = 1280;
      await u.open(plain.base + 'tarot.html?software&seed=' + seed + '&now=' + now, phone, false);
      await u.page.emulateTimezone('UTC');
      await stub_share(u.page);
      await shared_reading(u, 'share_without_threads', '', 400);
      const how = await u.page.evaluate(() => tarot_host.shares.map((r) => r.how).join(', '));
      if (how !== 'shared') fail(`without threads the share went: ${how}`);
      if (u.errors.length) fail('the page reported errors: ' + u.errors.join('; '));
    } finally {
      plain.server.close();
      plain.server.closeAllConnections?.();
    }
  },

  async screen_reader(browser, base) {
    // No pictures are compared here: the art is composed on the worker thread, as users get it.
    const s = await app_session(browser, base, phone, '?software&seed=' + seed);
    const page = s.page;
    const at = (await page.evaluate(() => tarot_host.mirrored_at));
    if (at !== 0) fail(`the mirror came ${at} frames after the first one`);
    const meta = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      description: document.querySelector('meta[name=description]')?.content,
      viewport: document.querySelector('meta[name=viewport]').content,
      live: document.getElementById('live').getAttribute('aria-live'),
    }));
    if (meta.lang !== 'ru' || !meta.description || /user-scalable=no|maximum-scale/.test(meta.viewport) || meta.live !== 'polite')
      fail('the page markup: ' + JSON.stringify(meta));

    // Every button of the program's view is a button of the accessibility tree, named by its Russian
    // label, with the screen's title as a heading; and every tappable object of the scene has one.
    const tappable = ['_menu_button', '_posadka', '_galereya_karti'];
    const check = async (stop) => {
      const view = await page.evaluate(() => tarot_host.view);
      const nodes = [];
      const walk = (n) => {
        nodes.push(n);
        for (const c of n.children || []) walk(c);
      };
      walk(await page.accessibility.snapshot());
      const named = new Set(nodes.filter((n) => n.role === 'button').map((n) => n.name));
      const labels = view.items.filter((i) => i.role === 'button').map((i) => i.label);
      const missing = labels.filter((l) => !named.has(l));
      if (missing.length) fail(`${stop}: not in the accessibility tree: ${missing.join(', ')}`);
      if (view.items.length < 2) fail(`${stop}: the mirror holds ${JSON.stringify(view.items)}`);
      const foreign = labels.filter((l) => !/[А-ЯЁа-яё]/.test(l));
      if (foreign.length) fail(`${stop}: labels without Russian: ${foreign.join(', ')}`);
      if (view.title && !nodes.some((n) => n.role === 'heading' && n.name === view.title))
        fail(`${stop}: no heading "${view.title}"`);
      const scene = await s.dump();
      // Beneath a layer (the picker, a description) the screen's own things take no tap.
      const layer = scene.objects.some((o) => o.type === '_spisok_kard' || o.type === '_opisanie_karti');
      const objects = (layer ? 0 : scene.objects.filter((o) => tappable.includes(o.type) && o.y > -60 && o.y < 1340).length) +
                      scene.objects.filter((o) => o.type === '_knopka' && o.fields.shown === 1).length;
      if (labels.length < objects) fail(`${stop}: ${objects} things to tap, ${labels.length} buttons`);
      console.log(`screen reader: ${stop}: "${view.title}", ${labels.length} buttons: ${labels.slice(0, 4).join(' | ')}…`);
      return view;
    };
    const mirrored = (label) => page.evaluateHandle((l) =>
        [...document.querySelectorAll('#mirror button')].find((b) => b.textContent === l), label);
    const click = async (label) => {
      const b = await mirrored(label);
      if (!(await b.evaluate((e) => !!e))) fail(`no button "${label}" in the mirror`);
      await b.evaluate((e) => e.click());
      await s.frames(20);
    };
    const said = () => page.evaluate(() => document.getElementById('live').textContent);
    const where = async () => {
      const d = await s.dump();
      return d.screen + (d.screen === 'r_main' ? ':' + d.globals.menu : '') +
             (d.objects.some((o) => o.type === '_spisok_kard') ? '+picker' : '') +
             (d.objects.some((o) => o.type === '_opisanie_karti') ? '+description' : '');
    };
    const expect_at = async (want, after) => {
      const got = await where();
      if (got !== want) fail(`after ${after} the app is at ${got}, not ${want}`);
    };

    await check('menu');
    await click('ГАДАТЬ');
    await expect_at('r_main:rasklad', 'a click on ГАДАТЬ');
    if ((await said()) !== 'ГАДАТЬ') fail(`the live region says "${await said()}" for the new level`);
    await check('menu_rasklad');
    // By keyboard: Tab moves through the mirror (SDL does not cancel it there), Enter activates.
    await (await mirrored('СИТУАЦИЯ')).focus();
    await page.keyboard.press('Tab');
    const next = await page.evaluate(() => document.activeElement.textContent);
    if (next !== 'ОТНОШЕНИЯ') fail(`Tab from СИТУАЦИЯ went to "${next}"`);
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    await page.keyboard.press('Enter');
    await s.frames(20);
    await expect_at('r_main:situaciya', 'Enter on СИТУАЦИЯ');
    await check('menu_situaciya');
    await click('ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ');
    await expect_at('r_rasklad', 'a click on ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ');
    await check('spread');
    for (let slot = 1; slot <= 3; slot++) {
      await click(`Позиция ${slot}: пусто`);
      await expect_at('r_rasklad+picker', `a click on position ${slot}`);
      await check(`picker_${slot}`);
      await click('Карта рубашкой вверх');
      const scene = await s.dump();
      const laid = scene.objects.filter((o) => o.type === '_posadka')[slot - 1].fields.card;
      if (laid < 0) fail(`a click on a face-down card laid none in position ${slot}`);
      const news = await said();
      if (!news.startsWith(`Позиция ${slot}: `)) fail(`the live region says "${news}" for the card laid`);
      await click('Положить карту');
      await expect_at('r_rasklad', `the card laid in position ${slot}`);
    }
    const reading = await check('reading');
    if (!reading.items.some((i) => i.role === 'heading' && i.label === 'Толкование расклада:'))
      fail('the finished reading has no interpretation heading');
    const second = reading.items.filter((i) => i.role === 'button')[1].label;
    await click(second);
    await expect_at('r_rasklad+description', `a click on ${second}`);
    const description = await check('description');
    if (description.items.filter((i) => i.role === 'heading').length < 4) fail('the description has no sections');
    // Escape from the mirror is Back.
    await (await mirrored('Увеличить карту')).focus();
    await page.keyboard.press('Escape');
    await s.frames(20);
    await expect_at('r_rasklad', 'Escape in the description');
    await page.keyboard.press('Escape');  // focus went on to the spread's first button
    await s.frames(20);
    if ((await page.evaluate(() => tarot_host.view.title)) === 'Реклама') await click('Закрыть рекламу');
    await expect_at('r_main:situaciya', 'Escape on the spread');
    await page.keyboard.press('Escape');
    await s.frames(20);
    await page.keyboard.press('Escape');
    await s.frames(20);
    await expect_at('r_main:start', 'Escape twice more');
    await click('ГАЛЕРЕЯ КАРТ ТАРО');
    await check('gallery');
    await click(await page.evaluate(() => tarot_host.view.items.find((i) => i.role === 'button').label));
    await expect_at('r_galereya+description', 'a click on a card of the gallery');
    await check('gallery_description');
    await s.back();
    await s.back();
    await click('ПРОЧИТАТЬ ПРО КАРТЫ ТАРО');
    const about = await check('about');
    if (!about.items.some((i) => i.role === 'text' && i.label.startsWith('Карты Таро'))) fail('the about page reads no text');
    if (s.errors.length) fail('the page reported errors: ' + s.errors.join('; '));
    console.log('screen reader: said ' + JSON.stringify(await page.evaluate(() => tarot_host.spoken)));
  },

  async phone_typing(browser, base) {
    // The keyword screen on a phone: the page's text box comes up over its typed line, and what a phone's
    // keyboard puts in it (keys, composed text, Backspace) reaches the program as typed text.
    const page = await browser.newPage();
    const s = new session(page, out, 'showcase');
    s.logical_w = 1024;
    s.logical_h = 768;
    await s.open(base + 'showcase.html?seed=' + seed, phone);
    for (let screen = 2; screen <= 10; screen++) await s.key('Enter', 13);
    const typed = async () => (await s.dump()).objects.find((o) => o.type === 'o_test_keyword')?.fields.typed;
    const box = await page.evaluate(() => {
      const b = document.getElementById('typing');
      const r = b.getBoundingClientRect();
      return {hidden: b.hidden, focused: document.activeElement === b, top: r.top, bottom: r.bottom, left: r.left, right: r.right};
    });
    if (box.hidden || !box.focused) fail(`the keyword screen's text box is ${box.hidden ? 'hidden' : 'not focused'}`);
    const line = await s.to_page(10, 420);  // the typed line, in the page's pixels
    if (!(box.top <= line.y && line.y <= box.bottom && box.left <= line.x && line.x <= box.right))
      fail(`the text box (${JSON.stringify(box)}) does not lie over the typed line at ${JSON.stringify(line)}`);

    await page.keyboard.type('Привет');
    await s.frames(3);
    const cdp = await page.createCDPSession();
    // As an Android keyboard types: a composition growing, then committed, with no key presses at all.
    await cdp.send('Input.imeSetComposition', {text: 'ми', selectionStart: 2, selectionEnd: 2});
    await cdp.send('Input.imeSetComposition', {text: 'мир', selectionStart: 3, selectionEnd: 3});
    await s.frames(3);
    const composing = await typed();
    if (composing !== 'Приветмир') fail(`while composing the program has "${composing}", not "Приветмир"`);
    await cdp.send('Input.insertText', {text: 'мира'});
    await page.keyboard.press('Backspace');  // SDL would cancel it; the box deletes one character
    await page.keyboard.type('ы');
    await s.frames(3);
    const in_box = await page.evaluate(() => document.getElementById('typing').value);
    if ((await typed()) !== 'Приветмиры' || in_box !== 'Приветмиры')
      fail(`after the composition, a Backspace and a letter the program has "${await typed()}", the box "${in_box}"`);
    if ((await s.dump()).screen !== 'r_test_keyword') fail('Backspace in the text box reached the program as Back');
    // Enter is the program's: here the next screen, which takes no text, so the box goes.
    await page.keyboard.press('Enter');
    await s.frames(3);
    const after = await page.evaluate(() => ({hidden: document.getElementById('typing').hidden,
                                              canvas: document.activeElement === document.getElementById('canvas')}));
    if ((await s.dump()).screen === 'r_test_keyword' || !after.hidden || !after.canvas)
      fail(`Enter in the text box: ${JSON.stringify(after)} on ${(await s.dump()).screen}`);
    if (s.errors.length) fail('the page reported errors: ' + s.errors.join('; '));
    console.log('phone typing: keys, a composition and Backspace through the text box reached the program');
  },

  async journal_reload(browser, base, server) {
    // A reading by touch is kept in IndexedDB: after a reload, and again offline, the journal lists it.
    const s = await app_session(browser, base, phone, '?seed=' + seed);
    await s.page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller)
        await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, {once: true}));
    });
    await s.tap(360, 780); await s.tap(360, 780); await s.tap(360, 780);  // ГАДАТЬ, СИТУАЦИЯ, ОДНА КАРТА
    await s.tap(360, 360); await s.tap(100, 360); await s.tap(700, 1270);
    await s.page.waitForFunction(() => tarot_host.storage.saves > 0 && !tarot_host.storage.dirty, {timeout: 10000});
    const laid = (await s.dump()).globals;
    const newest = async (what) => {
      await s.started();
      await s.tap(360, 1200);  // ДНЕВНИК
      const d = await s.dump();
      const list = d.objects.find((o) => o.type === '_dnevnik_contr');
      if (d.screen !== 'r_dnevnik' || !list || !/ОДНА КАРТА/.test(list.fields.newest_title) || list.fields.newest_cards.length !== 1)
        fail(`${what}: the journal does not list the reading: ${JSON.stringify(list && list.fields)}`);
      return list.fields.newest_id;
    };
    await s.page.reload();
    const id = await newest('after a reload');
    await new Promise((r) => server.close(r));
    server.closeAllConnections?.();
    await s.page.setOfflineMode(true);
    await s.page.reload();
    if ((await newest('offline')) !== id) fail('offline the journal lists another reading first');
    if (s.errors.length) fail('the page reported errors: ' + s.errors.join('; '));
    console.log(`journal: the reading (${laid.rasklad}) found after a reload and offline`);
  },

  async journal_tabs(browser, base) {
    // Two tabs open on the journal at once, each laying a reading: one writer at a time, each reading the
    // other's file in before it writes, so that neither tab's save wipes out the other's reading.
    const a = await app_session(browser, base, phone, '?seed=' + seed);
    const b = await app_session(browser, base, phone, '?seed=' + seed);
    // The second tab's copy of the journal is older than the first tab's reading when it saves its own.
    const ids = [];
    for (const [s, pick] of [[a, 100], [b, 270]]) {
      await s.page.bringToFront();  // a page in the background takes no touches
      await lay_one_card(s, pick);
      await kept(s);
      ids.push(await newest_reading(s));
    }
    if (ids[0] === ids[1]) fail(`both tabs list ${ids[0]} as their newest reading`);
    for (const [s, what] of [[a, 'the first tab'], [b, 'the second tab']]) {
      await s.page.bringToFront();
      await s.page.reload();
      await s.started();
      const listed = listed_entries(await open_journal(s)).map((e) => e.id);
      if (!ids.every((id) => listed.includes(id)))
        fail(`${what}, reloaded, lists ${JSON.stringify(listed)}, not both saved readings ${JSON.stringify(ids)}`);
    }
    for (const s of [a, b]) if (s.errors.length) fail('a page reported errors: ' + s.errors.join('; '));
    console.log(`journal tabs: each tab lists both readings, ${ids.join(' and ')}`);
  },

  async journal_note(browser, base) {
    // A note typed as a phone's keyboard types it, into the page's text box by input events alone, is
    // kept with its reading: after a reload the journal's entry carries it.
    const s = await app_session(browser, base, phone, '?seed=' + seed);
    await lay_one_card(s, 100);
    await kept(s);
    await s.tap(150, 640);  // ЗАМЕТКА, under the single slot
    const box = await s.page.evaluate(() => {
      const b = document.getElementById('typing');
      return {hidden: b.hidden, focused: document.activeElement === b};
    });
    if (box.hidden || !box.focused) fail(`the note's text box is ${box.hidden ? 'hidden' : 'not focused'}`);
    const cdp = await s.page.createCDPSession();
    for (const text of ['Колесо', ' повернулось', '\n', 'и <<tag#0|http://example.com|>> остаётся текстом'])
      await cdp.send('Input.insertText', {text});
    await s.frames(3);
    const note = 'Колесо повернулось\nи <<tag#0|http://example.com|>> остаётся текстом';
    const typed = await s.page.evaluate(() => document.getElementById('typing').value);
    if (typed !== note) fail(`the text box holds ${JSON.stringify(typed)}`);
    await s.page.keyboard.press('Escape');  // closes the note and keeps it
    await s.frames(5);
    if ((await s.dump()).objects.some((o) => o.type === '_zametka')) fail('Escape in the text box left the note open');
    await kept(s);
    await s.page.reload();
    await s.started();
    const list = await open_journal(s);
    if (list.fields.newest_note !== note) fail(`after a reload the entry's note is ${JSON.stringify(list.fields.newest_note)}`);
    if (s.errors.length) fail('the page reported errors: ' + s.errors.join('; '));
    console.log('journal note: typed through the text box, kept, and found on the entry after a reload');
  },

  async journal_copy(browser, base) {
    // The journal downloaded as a copy, the site's data cleared (the journal is then empty), and the copy
    // uploaded again: every reading is back, and today's card, drawn afresh, stays the day's one.
    const s = await app_session(browser, base, phone, '?software&seed=' + seed + '&now=2027-01-05T10:00');
    const page = s.page;
    await lay_one_card(s, 100);
    await kept(s);
    await page.reload();
    await s.started();
    await lay_one_card(s, 270);
    await kept(s);
    await page.reload();
    await s.started();
    let list = await open_journal(s);
    const before = listed_entries(list);
    await s.tap(530, 60);  // СТАТИСТИКА
    await s.stop('statistics');
    const downloads = fresh_folder(join(out, 'downloads'));
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    await s.tap(195, 1200);  // СОХРАНИТЬ КОПИЮ
    const file = join(downloads, 'tarot-journal-2027-01-05.json');
    for (let i = 0; i < 100 && !existsSync(file); i++) await sleep(100);
    if (!existsSync(file)) fail('no copy was downloaded: ' + JSON.stringify(readdirSync(downloads)));
    const copy = JSON.parse(readFileSync(file, 'utf8'));
    const readings = copy.entries.filter((e) => e.kind === 'reading');
    if (copy.format !== 'tarot-journal' || readings.length !== 2 || !readings.every((e) => before.some((r) => r.id === e.id)))
      fail(`the copy holds ${JSON.stringify(copy.entries.map((e) => [e.kind, e.id]))}, not the readings ${JSON.stringify(before)}`);

    await cdp.send('Storage.clearDataForOrigin', {origin: new URL(base).origin, storageTypes: 'all'});
    await page.reload();
    await s.started();
    list = await open_journal(s);
    if (listed_entries(list).some((r) => r.kind === 'reading'))
      fail(`after clearing the site's data the journal still lists ${JSON.stringify(listed_entries(list))}`);
    const day_card = listed_entries(list).find((r) => r.kind === 'day_card');
    await s.tap(530, 60);  // СТАТИСТИКА
    const [chooser] = await Promise.all([page.waitForFileChooser({timeout: 10000}), s.tap(525, 1200)]);  // ЗАГРУЗИТЬ КОПИЮ
    await chooser.accept([file]);
    await page.waitForFunction(() => !document.getElementById('message').hidden, {timeout: 10000});
    const said = await page.evaluate(() => document.querySelector('#message p').textContent);
    if (said !== 'Копия загружена: добавлены 2\u00A0записи, 1 уже была в дневнике.') fail(`the import says "${said}"`);
    await page.click('#message button');
    await s.stop('imported');
    const shown = listed_entries((await s.dump()).objects.find((o) => o.type === '_dnevnik_contr'));
    if (shown.length !== 3) fail(`after the import the list holds ${JSON.stringify(shown)}`);
    await kept(s);
    await page.reload();
    await s.started();
    const after = listed_entries(await open_journal(s));
    const ids = (rs) => rs.map((r) => r.id).sort().join();
    if (ids(after) !== ids([...before.filter((r) => r.kind === 'reading'), day_card]))
      fail(`after a reload the journal lists ${JSON.stringify(after)}, not the copy's readings and today's card`);
    if (s.errors.length) fail('the page reported errors: ' + s.errors.join('; '));
    console.log(`journal copy: ${file} (${copy.entries.length} entries) brought back both readings after the site's data was cleared`);
  },

  async installable(browser, base) {
    const page = await browser.newPage();
    await page.goto(base + 'tarot.html?software');
    await page.waitForFunction(() => typeof tarot_host !== 'undefined' && tarot_host.presents > 0 && tarot_host.frames > 3, {timeout: 30000});
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await page.createCDPSession();
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    console.log('installable: Chromium reports', JSON.stringify(installabilityErrors));
    if (installabilityErrors.length) fail('Chromium finds the app not installable: ' + JSON.stringify(installabilityErrors));
    const manifest = JSON.parse(readFileSync(join(site, 'manifest.webmanifest'), 'utf8'));
    for (const [k, v] of Object.entries({display: 'standalone', orientation: 'portrait', start_url: './tarot.html'}))
      if (manifest[k] !== v) fail(`the manifest's ${k} is ${manifest[k]}, not ${v}`);
    for (const size of [192, 512]) {
      const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
      if (!icon) fail(`the manifest has no ${size} px icon`);
      const got = image_size(join(site, icon.src));
      if (got.w !== size || got.h !== size) fail(`${icon.src} is ${got.w} x ${got.h}`);
    }
  },
};

if (!suites[suite]) fail(`unknown suite ${suite}; one of ${Object.keys(suites).join(', ')}`);
if (!tarot && suite !== 'installable' && suite !== 'showcase') fail('--tarot NATIVE_TAROT is needed');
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
