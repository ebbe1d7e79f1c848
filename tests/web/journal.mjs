// The journal kept in the page's IndexedDB: across reloads, offline, in two tabs at once, with a typed
// note, and as a copy downloaded and uploaded again.
//   journal_reload a reading by touch, found in the journal after a reload, and again offline
//   journal_tabs   two tabs at once, each saving a reading by touch: after a reload each lists both
//   journal_note   a note typed into the page's text box by input events alone, found after a reload
//   journal_copy   the journal downloaded as a copy, the site's data cleared, the copy uploaded: the
//                  readings are back, and today's card stays the one drawn after the clearing
import {existsSync, readFileSync, readdirSync} from 'node:fs';
import {join} from 'node:path';
import {fail, fresh_folder, seed, sleep} from './browser.mjs';
import {app_session, controlled, kept, lay_one_card, listed_entries, newest_reading, open_journal, out, phone, run,
        stop_server} from './harness.mjs';

const suites = {
  async journal_reload(browser, base, server) {
    // A reading by touch is kept in IndexedDB: after a reload, and again offline, the journal lists it.
    const s = await app_session(browser, base, phone, '?seed=' + seed);
    await controlled(s);
    await lay_one_card(s, 100);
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
    await stop_server(server);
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
};

await run(suites);
