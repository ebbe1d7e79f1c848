// A static file server for the site: the right types (wasm must be application/wasm to compile while it
// downloads), gzip for whoever asks for it, nothing outside the folder (links out of it included), and
// cross-origin isolation (the programs' threads share memory, which browsers allow only to isolated pages).
// Only GET and HEAD are answered; a path that does not decode, holds a NUL or is very long is refused.
//   node serve.mjs FOLDER [--host ADDR] [--port N]     prints "serving http://ADDR:PORT/" once listening
// Also imported by the browser tests and the measuring script: serve(folder, host, port) -> server.
import {createServer} from 'node:http';
import {realpathSync} from 'node:fs';
import {readFile, realpath, stat} from 'node:fs/promises';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {gzipSync} from 'node:zlib';
import {fileURLToPath} from 'node:url';
import {networkInterfaces} from 'node:os';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

export const isolated = {'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp'};

const longest_url = 4096;  // bytes; the site's longest is under 100
const not_found = new Set(['ENOENT', 'ENOTDIR', 'ELOOP', 'EACCES', 'ENAMETOOLONG']);

// on_response(path, status, bytes), when given, hears of every answer: the measuring script counts them.
// isolate false leaves the isolation headers out, as plain servers do: the browser tests' fallback.
export function serve(folder, host = '127.0.0.1', port = 0, on_response = null, isolate = true) {
  const root = realpathSync(resolve(folder));  // links are followed before a path is checked against it
  const inside = (p) => p === root || p.startsWith(root + sep);
  const zipped = new Map();  // path -> {mtime, body}
  const server = createServer(async (req, res) => {
    // Error pages are part of the site too: a page isolated by the site stays isolated on a 404.
    const refuse = (status, text, more = {}) => {
      const body = Buffer.from(text + '\n');
      res.writeHead(status, {'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': body.length,
                             ...(isolate ? isolated : {}), ...more});
      res.end(req.method === 'HEAD' ? undefined : body);
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return refuse(405, 'only GET and HEAD', {Allow: 'GET, HEAD'});
    if (req.url.length > longest_url) return refuse(414, 'path too long');
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      return refuse(400, 'bad path');  // a % not followed by two hex digits, or not UTF-8
    }
    if (path.includes('\0')) return refuse(400, 'bad path');
    try {
      if (path.endsWith('/')) path += 'index.html';
      const asked = normalize(join(root, path));
      if (!inside(asked)) return refuse(404, 'not found');
      const file = await realpath(asked);
      if (!inside(file)) return refuse(404, 'not found');
      const info = await stat(file);
      if (!info.isFile()) return refuse(404, 'not found');
      const modified = new Date(Math.floor(info.mtimeMs / 1000) * 1000).toUTCString();
      const zippable = extname(file) !== '.png';
      const headers = {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',  // the service worker keeps the site; this server is always asked
        'Last-Modified': modified,
        ...(zippable ? {Vary: 'Accept-Encoding'} : {}),  // a cache must not give the gzip to whoever cannot read it
        ...(isolate ? isolated : {}),
      };
      if (req.headers['if-modified-since'] === modified) {  // the browser has it already
        res.writeHead(304, headers);
        res.end();
        on_response?.(path, 304, 0);
        return;
      }
      let body;
      if (zippable && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        let z = zipped.get(file);
        if (!z || z.mtime !== info.mtimeMs) {
          z = {mtime: info.mtimeMs, body: gzipSync(await readFile(file), {level: 9})};
          zipped.set(file, z);
        }
        headers['Content-Encoding'] = 'gzip';
        body = z.body;
      } else {
        body = await readFile(file);
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      on_response?.(path, 200, req.method === 'HEAD' ? 0 : body.length);
    } catch (e) {
      if (not_found.has(e.code)) return refuse(404, 'not found');
      return refuse(500, 'server error');
    }
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => ok(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const i = args.indexOf(name);
    if (i < 0) return fallback;
    const v = args[i + 1];
    args.splice(i, 2);
    return v;
  };
  const host = option('--host', '127.0.0.1');
  const port = Number(option('--port', '8080'));
  if (args.length !== 1 || !Number.isInteger(port)) {
    console.error('usage: node serve.mjs FOLDER [--host ADDR] [--port N]');
    process.exit(2);
  }
  serve(args[0], host, port).then((s) => {
    const a = s.address();
    const shown = a.family === 'IPv6' ? `[${a.address}]` : a.address;
    console.log(`serving http://${shown}:${a.port}/`);
    if (host === '0.0.0.0') {  // every address: name the ones a phone on the same network can use
      for (const list of Object.values(networkInterfaces()))
        for (const i of list) if (i.family === 'IPv4' && !i.internal) console.log(`  from the network: http://${i.address}:${a.port}/`);
    }
  }, (e) => {
    console.error(`serve: cannot listen on ${host}:${port}: ${e.message}`);
    process.exit(1);
  });
}
