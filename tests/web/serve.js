// Serves a folder (the browser build, build-web/) on 127.0.0.1 only.
//   node serve.js DIR [PORT]        PORT 0 picks a free one; the address is printed when listening.
// Used by `scripts/web serve` for playing and by the page test, which starts it in-process.
//
// As a static host should: files are sent compressed (brotli or gzip, as the browser accepts;
// compressed once per file version and kept), with cache validators (ETag, Last-Modified) and
// "304 Not Modified" for a request whose validators still match. Pages are revalidated on every
// visit (Cache-Control: no-cache), so a new build is picked up at once.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.bmp': 'image/bmp',
  '.png': 'image/png',
  '.json': 'application/json',
};
// Already compressed formats are sent as they are.
const compressible = new Set(['.html', '.js', '.wasm', '.data', '.bmp', '.json']);

// The validators of a file version: its size and modification time.
function validators(status) {
  return {etag: `"${status.size.toString(16)}-${Math.floor(status.mtimeMs).toString(16)}"`,
          modified: new Date(Math.floor(status.mtimeMs / 1000) * 1000)};
}

function notModified(request, etag, modified) {
  const match = request.headers['if-none-match'];
  if (match) return match.split(',').map((tag) => tag.trim().replace(/^W\//, '')).includes(etag);
  const since = Date.parse(request.headers['if-modified-since'] || '');
  return !Number.isNaN(since) && modified.getTime() <= since;
}

// The encoding to send: brotli, then gzip, when the request accepts it (q=0 refuses).
function chooseEncoding(request) {
  const accepted = {};
  for (const part of String(request.headers['accept-encoding'] || '').split(',')) {
    const [name, ...parameters] = part.trim().split(';');
    const q = parameters.map((p) => p.trim()).find((p) => p.startsWith('q='));
    accepted[name.toLowerCase()] = q ? Number(q.slice(2)) : 1;
  }
  if (accepted.br > 0) return 'br';
  if (accepted.gzip > 0) return 'gzip';
  return '';
}

// Answers GET and HEAD for files inside root; nothing outside it, no folder listings.
function startServer(root, port) {
  const base = fs.realpathSync(root);
  const compressed = new Map();  // "file encoding etag": Buffer
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405).end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch (error) {
      response.writeHead(400).end();
      return;
    }
    if (name === '/') name = '/pairly.html';
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(base, path.normalize(name));
    if (!file.startsWith(base + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.stat(file, (error, status) => {
      if (error || !status.isFile()) {
        response.writeHead(404, {'Content-Type': 'text/plain; charset=utf-8'}).end('not found\n');
        return;
      }
      const extension = path.extname(file);
      const {etag, modified} = validators(status);
      const headers = {
        'Content-Type': types[extension] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'ETag': etag,
        'Last-Modified': modified.toUTCString(),
        'Vary': 'Accept-Encoding',
      };
      if (notModified(request, etag, modified)) {
        response.writeHead(304, headers).end();
        return;
      }
      const encoding = compressible.has(extension) ? chooseEncoding(request) : '';
      if (!encoding) {
        headers['Content-Length'] = status.size;
        response.writeHead(200, headers);
        if (request.method === 'HEAD') response.end();
        else fs.createReadStream(file).pipe(response);
        return;
      }
      const key = `${file} ${encoding} ${etag}`;
      const send = (body) => {
        headers['Content-Encoding'] = encoding;
        headers['Content-Length'] = body.length;
        response.writeHead(200, headers);
        response.end(request.method === 'HEAD' ? undefined : body);
      };
      if (compressed.has(key)) {
        send(compressed.get(key));
        return;
      }
      fs.readFile(file, (readError, whole) => {
        if (readError) {
          response.writeHead(500).end();
          return;
        }
        const done = (zipError, body) => {
          if (zipError) {
            response.writeHead(500).end();
            return;
          }
          for (const old of compressed.keys()) {
            if (old.startsWith(`${file} ${encoding} `)) compressed.delete(old);
          }
          compressed.set(key, body);
          send(body);
        };
        if (encoding === 'br') {
          zlib.brotliCompress(whole, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 9}}, done);
        } else {
          zlib.gzip(whole, {level: 9}, done);
        }
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = {startServer};

if (require.main === module) {
  const [root, port] = process.argv.slice(2);
  if (!root) {
    console.error('usage: node serve.js DIR [PORT]');
    process.exit(2);
  }
  startServer(root, Number(port || 8080)).then((server) => {
    console.log(`serving ${root} on http://127.0.0.1:${server.address().port}/`);
  }, (error) => {
    console.error(`serve.js: ${error.message}`);
    process.exit(1);
  });
}
