// The site server on a small site of its own: what it serves, what it refuses, and the headers that come
// with each. Requests go out as raw paths, as a hostile client sends them, not as a browser tidies them.
//   node serve_test.mjs
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {request} from 'node:http';
import {mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {gunzipSync} from 'node:zlib';
import {isolated, serve} from '../../web/serve.mjs';

const top = mkdtempSync(join(tmpdir(), 'serve-test-'));
const site = join(top, 'site');
mkdirSync(join(site, 'single'), {recursive: true});
writeFileSync(join(site, 'index.html'), '<!doctype html><title>t</title>');
writeFileSync(join(site, 'app.js'), 'console.log("app");\n'.repeat(50));
writeFileSync(join(site, 'icon.png'), 'not really a picture');
writeFileSync(join(top, 'secret.txt'), 'outside the site');
symlinkSync('/etc/passwd', join(site, 'passwd'));
symlinkSync('/etc', join(site, 'etc'));
symlinkSync(join(top, 'secret.txt'), join(site, 'single', 'secret.txt'));
symlinkSync('../app.js', join(site, 'single', 'app.js'));  // a link that stays inside

function ask(server, path, {method = 'GET', headers = {}} = {}) {
  return new Promise((ok, fail) => {
    const r = request({host: '127.0.0.1', port: server.address().port, path, method, headers}, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => ok({status: res.statusCode, headers: res.headers, body: Buffer.concat(parts)}));
    });
    r.on('error', fail);
    r.end();
  });
}

const server = await serve(site);
test.after(() => {
  server.close();
  rmSync(top, {recursive: true, force: true});
});

test('answers for each kind of request', async (t) => {
  const cases = [
    {what: 'the index', path: '/', status: 200, body: '<!doctype html><title>t</title>'},
    {what: 'a link that stays inside the site', path: '/single/app.js', status: 200},
    {what: 'a link to a file outside', path: '/passwd', status: 404},
    {what: 'a link to a folder outside', path: '/etc/hostname', status: 404},
    {what: 'a link out of a subfolder', path: '/single/secret.txt', status: 404},
    {what: 'climbing out by dots', path: '/../secret.txt', status: 404},
    {what: 'climbing out by escaped dots', path: '/%2e%2e/secret.txt', status: 404},
    {what: 'climbing out by an escaped slash', path: '/..%2fsecret.txt', status: 404},
    {what: 'a folder without its slash', path: '/single', status: 404},
    {what: 'nothing there', path: '/nowhere.js', status: 404},
    {what: 'a % with no hex after it', path: '/%zz', status: 400},
    {what: 'a cut-off escape', path: '/app.js%E0%A4%A', status: 400},
    {what: 'an escape that is not UTF-8', path: '/%ff.js', status: 400},
    {what: 'a NUL', path: '/app.js%00.png', status: 400},
    {what: 'a 10 KB path', path: '/' + 'a'.repeat(10 * 1024), status: 414},
    {what: 'POST', path: '/', method: 'POST', status: 405, allow: 'GET, HEAD'},
    {what: 'DELETE', path: '/app.js', method: 'DELETE', status: 405, allow: 'GET, HEAD'},
    {what: 'PUT', path: '/app.js', method: 'PUT', status: 405, allow: 'GET, HEAD'},
    {what: 'HEAD', path: '/app.js', method: 'HEAD', status: 200, body: ''},
  ];
  for (const c of cases) {
    await t.test(c.what, async () => {
      const r = await ask(server, c.path, {method: c.method});
      assert.equal(r.status, c.status);
      // Every answer, the refusals too, keeps the page cross-origin isolated.
      for (const [name, value] of Object.entries(isolated)) assert.equal(r.headers[name.toLowerCase()], value);
      if (c.allow) assert.equal(r.headers.allow, c.allow);
      if (c.body !== undefined) assert.equal(r.body.toString(), c.body);
      if (c.status === 404) assert.equal(r.body.toString(), 'not found\n', 'nothing of the file outside');
    });
  }
});

test('what may be gzipped says that it varies by encoding', async () => {
  const plain = await ask(server, '/app.js');
  const zipped = await ask(server, '/app.js', {headers: {'Accept-Encoding': 'gzip, br'}});
  assert.equal(zipped.headers['content-encoding'], 'gzip');
  assert.equal(zipped.headers.vary, 'Accept-Encoding');
  assert.equal(plain.headers['content-encoding'], undefined);
  assert.equal(plain.headers.vary, 'Accept-Encoding', 'the plain answer varies too, or a cache keeps it for all');
  assert.deepEqual(gunzipSync(zipped.body), plain.body);
  assert.ok(zipped.body.length < plain.body.length);
  const png = await ask(server, '/icon.png', {headers: {'Accept-Encoding': 'gzip'}});
  assert.equal(png.headers['content-encoding'], undefined, 'a PNG is compressed already');
  assert.equal(png.headers['content-type'], 'image/png');
});

test('a file the browser has is not sent again', async () => {
  const first = await ask(server, '/app.js');
  const again = await ask(server, '/app.js', {headers: {'If-Modified-Since': first.headers['last-modified']}});
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
  assert.equal(again.headers.vary, 'Accept-Encoding');
});

test('without isolation, no answer carries its headers', async () => {
  const plain = await serve(site, '127.0.0.1', 0, null, false);
  try {
    for (const path of ['/', '/nowhere.js']) {
      const r = await ask(plain, path);
      assert.equal(r.headers['cross-origin-opener-policy'], undefined, path);
    }
  } finally {
    plain.close();
  }
});
