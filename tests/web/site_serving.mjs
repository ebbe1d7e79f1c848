// The site as it is served: offline once loaded, from a server without the isolation headers, and
// installable.
//   offline        once loaded, the site starts and plays with its server gone; its index links only
//                  what starts offline (the showcase once it has run)
//   not_isolated   from a server without the isolation headers: the programs without threads
//   installable    Chromium's installability check of the app's page
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {fail, image_size, session, start_server} from './browser.mjs';
import {app_session, controlled, expect_same, lay_one_card, out, phone, run, same_as_native, site, stop_server, tarot,
        to_pnb_spread} from './harness.mjs';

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

const suites = {
  async offline(browser, base, server) {
    const s = await app_session(browser, base, phone);
    await controlled(s);
    await stop_server(server);  // no server any more, and no network either
    await s.page.setOfflineMode(true);
    s.script = [];
    s.stops = [];
    await s.page.reload();
    await s.started();  // isolated by the service worker's answers alone
    await s.stop('menu');
    await lay_one_card(s, 100);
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
    await stop_server(again.server);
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

await run(suites, {without_tarot: ['installable']});
