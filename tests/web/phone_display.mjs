// The app drawn on a phone's screen: its sizes and rotation, a lost WebGL context, and a card's growth.
//   phone_sizes    412 x 915 at DPR 2.625: letterboxed at the device's pixels, the same positions, the
//                  bars carrying the sky and the viewer's veil (software canvas and WebGL), a rotation to
//                  landscape and back that keeps the state, and no stray last rows in either
//   lost_context   the page's splash gone once the program draws; the WebGL context lost and restored on
//                  the about page: the same picture again, taps that still reach the app, no warnings of
//                  the lost context's objects; the art composed on the worker thread, as users get it
//   growth         a picked card's growth on WebGL, its art composed on the worker thread: every frame of
//                  it presented, the card larger in each (its timing is measured in bench/web_figures.mjs)
//   no_webgl       a browser without WebGL: the page, which makes the program's WebGL context ahead, and
//                  the program, whose window is made for OpenGL, start all the same on the software
//                  canvas, and a tap reaches the app
import {join} from 'node:path';
import {canvas_place, differing, fail, image_size, launch, pixels, seed, session} from './browser.mjs';
import {app_session, big_phone, expect_same, out, phone, run, scene_difference, tarot, to_pnb_spread} from './harness.mjs';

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

const suites = {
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

  async no_webgl(browser, base) {
    const without = await launch(['--disable-webgl', '--disable-3d-apis']);
    try {
      const page = await without.newPage();
      if (await page.evaluate(() => Boolean(document.createElement('canvas').getContext('webgl'))))
        fail('this browser has WebGL all the same');
      const s = new session(page, out, 'tarot');
      s.logical_w = 720;
      s.logical_h = 1280;
      await s.open(base + 'tarot.html?seed=' + seed, phone);
      await s.tap(360, 780);  // ГАДАТЬ
      const menu = (await s.dump()).globals.menu;
      if (menu !== 'rasklad') fail(`without WebGL a tap on ГАДАТЬ left the menu at ${menu}`);
      if (s.errors.length) fail('the page reported errors: ' + s.errors.join('; '));
    } finally {
      await without.close();
    }
  },
};

await run(suites);
