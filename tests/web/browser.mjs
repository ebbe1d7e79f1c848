// What the browser tests share: the site on a local server, Debian's Chromium under Puppeteer, input by
// touch, mouse and keys at canvas coordinates, the canvas read back, and the native headless program
// played with the same input and seed, its pictures compared with the browser's.
import puppeteer from 'puppeteer-core';
import {execFileSync, spawnSync} from 'node:child_process';
import {mkdirSync, writeFileSync, rmSync} from 'node:fs';
import {join} from 'node:path';
import {serve} from '../../web/serve.mjs';

export const seed = 424242;

// Chromium as the machine's closed network needs it: no background connections; software WebGL.
// --no-sandbox only when running as root, where Chromium will not start without it. `more`: further
// switches, such as one that takes WebGL away.
export async function launch(more = []) {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--disable-quic', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
                '--disable-renderer-backgrounding', '--disable-background-timer-throttling', ...more];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
                           protocolTimeout: 120000});
}

export async function start_server(site, isolate = true, port = 0) {
  const server = await serve(site, '127.0.0.1', port, null, isolate);
  return {server, base: `http://127.0.0.1:${server.address().port}/`};
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export function fail(message) {
  throw new Error(message);
}

// One program in one page, with the native script that repeats what the page was given.
export class session {
  constructor(page, out, name) {
    this.page = page;
    this.out = out;
    this.name = name;
    this.script = [];
    this.stops = [];
    this.errors = [];
    this.warnings = [];
    page.on('pageerror', (e) => this.errors.push(e.message));
    page.on('console', (m) => {
      if (m.type() === 'error' && !/GL Driver Message/.test(m.text())) this.errors.push(m.text());
      if (m.type() === 'warning') this.warnings.push(m.text());
    });
  }

  async open(url, viewport, isolated = true) {
    await this.page.setViewport(viewport);
    await this.page.goto('about:blank');  // somewhere for the last Back to go
    await this.page.goto(url);
    await this.started(isolated);
  }

  // The program drawing, in a page cross-origin isolated (as its threads need) or, from a server
  // without the headers, not.
  async started(isolated = true) {
    await this.page.waitForFunction(() => typeof tarot_host !== 'undefined' && tarot_host.presents > 0 && tarot_host.frames > 3, {timeout: 30000});
    if ((await this.page.evaluate(() => crossOriginIsolated)) !== isolated)
      fail(isolated ? 'the page is not cross-origin isolated' : 'the page is cross-origin isolated without the headers');
    await this.settle();
  }

  // Canvas pixels per canvas coordinate, and the canvas's corner on the page, from the letterbox.
  async mapping() {
    return this.page.evaluate(() => {
      const c = document.getElementById('canvas');
      return {w: c.width, h: c.height, dpr: devicePixelRatio, css_w: c.clientWidth, css_h: c.clientHeight};
    });
  }
  async to_page(x, y) {
    const m = this.map || (this.map = await this.mapping());
    const lw = this.logical_w, lh = this.logical_h;
    const s = Math.min(m.w / lw, m.h / lh);
    const ox = (m.w - lw * s) / 2, oy = (m.h - lh * s) / 2;
    const k = m.css_w / m.w;  // CSS pixels per canvas pixel
    return {x: (ox + x * s) * k, y: (oy + y * s) * k};
  }
  forget_mapping() {
    this.map = null;
  }

  // The page has run `n` more frames (the native script waits as many).
  async settle(n = 30) {
    const f = await this.page.evaluate(() => tarot_host.frames);
    await this.page.waitForFunction((t) => tarot_host.frames >= t, {timeout: 30000, polling: 'raf'}, f + n);
    this.script.push(`wait ${n}`);
  }

  async tap(x, y) {
    const p = await this.to_page(x, y);
    await this.page.touchscreen.tap(p.x, p.y);
    this.script.push(`tap ${x} ${y}`);
    await this.settle();
  }

  // The mouse over (x, y), then its left button pressed and released, a frame or more apart.
  async click(x, y) {
    const p = await this.to_page(x, y);
    await this.page.mouse.move(p.x, p.y);
    await this.frames(2);
    await this.page.mouse.down();
    await this.frames(2);
    await this.page.mouse.up();
    this.script.push(`tap ${x} ${y}`);
    await this.settle();
  }

  // A finger from (x, y0) to (x, y1) in ten steps, a frame or more apart.
  async drag(x, y0, y1) {
    const t = this.page.touchscreen;
    let p = await this.to_page(x, y0);
    await t.touchStart(p.x, p.y);
    this.script.push(`press ${x} ${y0}`);
    await this.frames(2);
    for (let i = 1; i <= 10; i++) {
      const y = Math.round(y0 + ((y1 - y0) * i) / 10);
      p = await this.to_page(x, y);
      await t.touchMove(p.x, p.y);
      this.script.push(`move ${x} ${y}`);
      await this.frames(2);
    }
    await t.touchEnd();
    this.script.push('release');
    await this.settle();
  }

  // The same with the mouse's left button.
  async mouse_drag(x0, y0, x1, y1) {
    let p = await this.to_page(x0, y0);
    await this.page.mouse.move(p.x, p.y);
    await this.page.mouse.down();
    this.script.push(`press ${x0} ${y0}`);
    await this.frames(2);
    p = await this.to_page(x1, y1);
    await this.page.mouse.move(p.x, p.y);
    this.script.push(`move ${x1} ${y1}`);
    await this.frames(2);
    await this.page.mouse.up();
    this.script.push('release');
    await this.settle();
  }

  async frames(n) {
    const f = await this.page.evaluate(() => tarot_host.frames);
    await this.page.waitForFunction((t) => tarot_host.frames >= t, {polling: 'raf'}, f + n);
  }

  // The browser's own Back: a history traversal, as the phone's Back gesture is, which the page passes
  // to the program.
  async back() {
    const before = await this.page.evaluate(() => tarot_host.backs);
    await this.page.evaluate(() => history.back());
    await this.page.waitForFunction((b) => tarot_host.backs > b, {timeout: 10000}, before);
    this.script.push('key 8');
    await this.settle();
  }

  // A key pressed where a user's keys go: the page's text box while a screen takes typed text, else the
  // canvas (the box hands the focus back as it goes, which a loaded machine may not have done yet).
  async key(name, code) {
    await this.focus_for_keys();
    await this.page.keyboard.press(name);
    this.script.push(`key ${code}`);
    await this.settle();
  }

  // The same key held down until `until` holds in the page, then let go wherever the focus is by then: a
  // person's key outlasts the frame that acts on it, and that frame may move the focus.
  async key_held(name, code, until) {
    await this.focus_for_keys();
    await this.page.keyboard.down(name);
    await this.page.waitForFunction(until, {timeout: 10000});
    await this.page.keyboard.up(name);
    this.script.push(`key ${code}`);
    await this.settle();
  }

  async focus_for_keys() {
    await this.page.evaluate(() => {
      const box = document.getElementById('typing');
      if (!box || box.hidden) document.getElementById('canvas').focus();
    });
  }

  async type(text) {
    await this.page.keyboard.type(text);
    this.script.push(`text ${text}`);
    await this.settle();
  }

  async canvas_png(file) {
    const url = await this.page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));
    writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
  }

  // A stop: the canvas as the page has it now, and a shot at the same point of the native script.
  async stop(name) {
    await this.canvas_png(join(this.out, `browser_${name}.png`));
    this.script.push(`shot native_${name}.png`);
    this.stops.push(name);
  }

  async dump() {
    return this.page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._tarot_host_test_dump())));
  }

  // Plays the script natively, headless at `size`, and compares every stop: per stop, the pixels that
  // differ and the largest difference of a channel.
  compare_with_native(program, size) {
    const script = join(this.out, 'native_script.txt');
    writeFileSync(script, this.script.join('\n') + '\n');
    const args = ['--headless', '--script', script];
    if (size) args.push('--size', size);
    const run = spawnSync(program, args, {cwd: this.out, env: {...process.env, TAROT_RANDOM_SEED: String(seed)},
                                           encoding: 'utf8'});
    if (run.status !== 0) fail(`native run failed (${run.status}): ${run.stderr}`);
    const result = {};
    for (const s of this.stops) {
      let a = join(this.out, `browser_${s}.png`);
      const b = join(this.out, `native_${s}.png`);
      a = crop_to_canvas(a, image_size(b), join(this.out, `browser_${s}_canvas.png`));
      const n = differing(a, b, join(this.out, `diff_${s}.png`));
      result[s] = {pixels: n, levels: n > 0 ? largest_difference(a, b) : 0};
    }
    return result;
  }
}

// Pixels that differ at all (ImageMagick's compare, no fuzz; -1 when the sizes differ), and the largest
// difference of any channel, 0 to 255.
export function differing(a, b, diff) {
  const r = spawnSync('compare', ['-metric', 'AE', a, b, diff], {encoding: 'utf8'});
  const n = parseInt(r.stderr, 10);
  if (Number.isNaN(n)) return -1;
  if (n === 0) rmSync(diff, {force: true});
  return n;
}

export function largest_difference(a, b) {
  const r = spawnSync('convert', [a, b, '-compose', 'difference', '-composite', '-format', '%[fx:round(maxima*255)]', 'info:'],
                      {encoding: 'utf8'});
  return parseInt(r.stdout, 10);
}

// The page's canvas holds the program's canvas between black bars: the part of it that is `size`, as the
// program centres it (offsets rounded half up).
export function crop_to_canvas(file, size, cropped) {
  const page = image_size(file);
  if (page.w === size.w && page.h === size.h) return file;
  const x = Math.round((page.w - size.w) / 2), y = Math.round((page.h - size.h) / 2);
  execFileSync('convert', [file, '-crop', `${size.w}x${size.h}+${x}+${y}`, '+repage', cropped]);
  return cropped;
}

export function fresh_folder(dir) {
  rmSync(dir, {recursive: true, force: true});
  mkdirSync(dir, {recursive: true});
  return dir;
}

// The pixels of the rectangle (x, y, w, h) of a picture, as R, G, B bytes row after row.
export function pixels(file, x, y, w, h) {
  return execFileSync('convert', [file, '-crop', `${w}x${h}+${x}+${y}`, '+repage', '-depth', '8', 'rgb:-'], {maxBuffer: 1 << 28});
}

// Where the program puts its canvas in an output of ow x oh pixels: at its scale, centred, offsets rounded
// half up, as the letterbox does.
export function canvas_place(ow, oh, lw, lh) {
  const s = Math.min(ow / lw, oh / lh);
  const w = Math.round(lw * s), h = Math.round(lh * s);
  return {x: Math.round((ow - lw * s) / 2), y: Math.round((oh - lh * s) / 2), w, h};
}

export function image_size(file) {
  const [w, h] = execFileSync('identify', ['-format', '%w %h', file], {encoding: 'utf8'}).split(' ').map(Number);
  return {w, h};
}
