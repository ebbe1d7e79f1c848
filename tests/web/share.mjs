// A finished reading shared as a picture from the page.
//   share          a finished reading shared: a stubbed navigator.share gets the PNG, the same as the
//                  native run's share picture at the same pixels; without sharing, it is downloaded
import {spawnSync} from 'node:child_process';
import {existsSync, readFileSync, readdirSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {differing, fail, fresh_folder, image_size, largest_difference, seed, session, sleep, start_server} from './browser.mjs';
import {app_session, most_levels, out, phone, run, same_as_native, site, tarot, to_pnb_spread} from './harness.mjs';

const suites = {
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
};

await run(suites);
