// The page's mirror of the screen for screen readers.
//   screen_reader  the page's mirror of the screen in the accessibility tree on every stop of a reading,
//                  the gallery, a description and the about page; its buttons activated by click and by
//                  keyboard do what a tap there does; the live region says each new screen and each card
import {fail, seed} from './browser.mjs';
import {app_session, phone, run} from './harness.mjs';

const suites = {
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
};

await run(suites);
