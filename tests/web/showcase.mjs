// The engine's showcase in the page: on a desktop, and typed into on a phone.
//   showcase       a desktop viewport: the thirteen screens by Enter, typed text on the keyword screen,
//                  the mouse, F1, and the links: a message in the page, an address in a new tab
//   phone_typing   the page's text box on the showcase's keyword screen: keys, composed text as Android
//                  keyboards send it, Backspace, and Enter that leaves it; an Enter let go in the box that
//                  still lets the next Enter on the canvas count
import {join} from 'node:path';
import {fail, seed, session} from './browser.mjs';
import {expect_same, out, phone, run, same_as_native, showcase} from './harness.mjs';

// The thirteen examples, in the order Enter goes through them.
const examples = ['r_test', 'r_test_tags', 'r_test_tags2', 'r_test_tag_image', 'r_test_tag_line', 'r_test_tag_font',
                  'r_test_tag_outline', 'r_test_tag_halign', 'r_test_tag_other', 'r_test_keyword', 'r_test_text',
                  'r_test_other', 'r_test_wordwrapper'];

const suites = {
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
      // Each Enter's screen by name: the pictures of 11 and 12 are not compared, so a lost Enter there
      // would show only later, as another screen's picture.
      const at = (await s.dump()).screen;
      if (at !== examples[screen - 1]) fail(`Enter ${screen - 1} left the showcase on ${at}, not on ${examples[screen - 1]}`);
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

  async phone_typing(browser, base) {
    // The keyword screen on a phone: the page's text box comes up over its typed line, and what a phone's
    // keyboard puts in it (keys, composed text, Backspace) reaches the program as typed text.
    const page = await browser.newPage();
    const s = new session(page, out, 'showcase');
    s.logical_w = 1024;
    s.logical_h = 768;
    await s.open(base + 'showcase.html?seed=' + seed, phone);
    const box_up = () => !document.getElementById('typing').hidden;
    for (let screen = 2; screen <= 9; screen++) await s.key('Enter', 13);
    // The Enter that opens the keyword screen held until the box has the focus, and so let go there: the
    // canvas never hears that release, and its next Enter must still count. Tab in the box goes back.
    await s.key_held('Enter', 13, box_up);
    await page.keyboard.press('Tab');
    await page.waitForFunction(() => document.getElementById('typing').hidden, {timeout: 10000});
    await s.key('Enter', 13);
    if ((await s.dump()).screen !== 'r_test_keyword')
      fail(`after an Enter let go in the text box, the next Enter on the canvas left the showcase on ${(await s.dump()).screen}`);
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
};

await run(suites, {without_tarot: ['showcase', 'phone_typing']});
