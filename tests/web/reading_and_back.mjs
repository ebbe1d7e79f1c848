// A reading by touch, and Back through the page's history.
//   touch_reading  360 x 640 at DPR 2, by touch: a whole reading, the gallery, the about page, Back through
//                  history (on the top menu it leaves the page); every stop's canvas the same, pixel for
//                  pixel, as the native headless run's
//   first_entry    the page as its tab's first entry: Back on the top menu changes nothing; every Back
//                  below it reaches the app, after leaving the page and coming back, and after a reload
import {fail, session} from './browser.mjs';
import {app_session, expect_same, out, phone, run, same_as_native, scene_difference, tarot, to_pnb_spread} from './harness.mjs';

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
};

await run(suites);
