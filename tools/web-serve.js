// web-serve.js -- serves the web build's site on 127.0.0.1, as any static web server would:
// what make run-web runs, and the server of the browser tests.
// Usage: node tools/web-serve.js [SITE] [PORT]   (default build-web/site, port 8000; when that
//   port is taken, any free one). Prints the address; serves until Ctrl-C.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.png': 'image/png', '.ttf': 'font/ttf',
  '.txt': 'text/plain; charset=utf-8', '.gz': 'application/gzip',
};

// Serves the folder site on 127.0.0.1 at port (0: any free one, also when port is taken).
// changes maps a file's name to null (the server does not have it) or to the bytes it serves
// in its place. Resolves to { url, requests (every path asked for), close() }.
function serve(site, port = 0, changes = {}) {
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://host/').pathname).replace(/^\/+/, '');
    } catch {
      name = '';
    }
    if (name === '') name = 'index.html';
    let body = null;
    if (Object.prototype.hasOwnProperty.call(changes, name)) {
      body = changes[name];
    } else if (!name.split('/').includes('..')) {
      try {
        body = fs.readFileSync(path.join(site, name));
      } catch {
        body = null;
      }
    }
    if (body === null) {
      res.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
      res.end('not found\n');
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream',
                         'Cache-Control': 'no-cache' });
    res.end(body);
  });
  return new Promise((resolve, reject) => {
    const ready = () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      requests,
      // Ends the connections too: a browser keeps its own open, and a server that waited
      // for them would wait as long as the browser chose.
      close: () => new Promise((done) => {
        server.close(done);
        server.closeAllConnections();
      }),
    });
    server.once('error', (e) => {
      if (e.code !== 'EADDRINUSE' || port === 0) return reject(e);
      server.listen(0, '127.0.0.1', ready);
    });
    server.listen(port, '127.0.0.1', ready);
  });
}

module.exports = { serve };

if (require.main === module) {
  const site = path.resolve(process.argv[2] || 'build-web/site');
  const port = Number(process.argv[3] || 8000);
  if (!fs.existsSync(path.join(site, 'index.html'))) {
    console.error(`web-serve.js: no index.html in ${site} (make web builds the site)`);
    process.exit(1);
  }
  serve(site, port).then((s) => {
    console.log(`Norvu is served at ${s.url} (Ctrl-C ends the server)`);
  }, (e) => {
    console.error(`web-serve.js: ${e.message}`);
    process.exit(1);
  });
}
