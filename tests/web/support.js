// support.js -- what the browser tests share: the site served from a local port, Debian's
// chromium driven by playwright-core, and the canvas read back as the game's 16-bit pixels.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');
const web_serve = require('../../tools/web-serve.js');

const SITE = process.env.NORVU_WEB_SITE;
const CHROMIUM = process.env.NORVU_CHROMIUM || '/usr/bin/chromium';
const W = 200, H = 450;

// The site served as make run-web serves it, at a free port; changes as web-serve.js takes them.
function serve(changes = {}) {
  return web_serve.serve(SITE, 0, changes);
}

// Debian's chromium, headless; playwright passes --no-sandbox when run as root.
async function browser() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true });
}

// A page of its own, its console and every request it sends anywhere noted.
async function open_page(b, viewport = { width: 900, height: 700 }) {
  const context = await b.newContext({ viewport });
  const page = await context.newPage();
  page.norvu_console = [];
  page.norvu_requests = [];
  page.on('console', (m) => page.norvu_console.push(m.text()));
  page.on('request', (r) => page.norvu_requests.push(r.url()));
  return page;
}

// The canvas as the game's screen: one 5-6-5 value per pixel, each channel cut back from the
// canvas's 8 bits to the screen's own.
async function screen(page) {
  const b64 = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const out = new Uint8Array(rgba.length / 2);
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 2) {
      const p = ((rgba[i] >> 3) << 11) | ((rgba[i + 1] >> 2) << 5) | (rgba[i + 2] >> 3);
      out[j] = p & 255;
      out[j + 1] = p >> 8;
    }
    let text = '';
    for (let i = 0; i < out.length; i += 8192) text += String.fromCharCode.apply(null, out.subarray(i, i + 8192));
    return btoa(text);
  });
  const bytes = Buffer.from(b64, 'base64');
  return new Uint16Array(bytes.buffer, bytes.byteOffset, bytes.length / 2).slice();
}

// Waits until test(screen) holds, reading the canvas again every 20 ms; the last screen read.
async function wait_screen(page, test, ms = 10000) {
  const until = Date.now() + ms;
  for (;;) {
    const s = await screen(page);
    if (test(s)) return s;
    if (Date.now() > until) throw new Error(`the screen did not change as expected within ${ms} ms`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// Opens the game on its page and waits for its start screen: the well drawn, the page idle.
async function start_game(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('status').textContent === '' ||
                                    document.body.dataset.ended !== undefined, null, { timeout: 20000 });
  return wait_screen(page, (s) => s.some((p) => p !== 0));
}

// The cells of the well whose pixels differ from the empty well's: "col,row" strings, sorted.
function taken_cells(s, empty) {
  const cells = [];
  for (let row = 0; row < 20; row++) {
    for (let col = 0; col < 10; col++) {
      let differs = 0;
      for (let y = row * 20 + 2; y < row * 20 + 18; y += 3) {
        for (let x = col * 20 + 2; x < col * 20 + 18; x += 3) if (s[y * W + x] !== empty[y * W + x]) differs++;
      }
      if (differs > 8) cells.push([col, row]);
    }
  }
  return cells;
}

// The leftmost column, the top row and the shape (cells relative to the box, sorted) of cells.
function left_col(cells) { return Math.min(...cells.map((c) => c[0])); }
function top_row(cells) { return Math.min(...cells.map((c) => c[1])); }
function shape_of(cells) {
  const x = left_col(cells), y = top_row(cells);
  return cells.map((c) => `${c[0] - x},${c[1] - y}`).sort().join(' ');
}
function show(cells) { return cells.map((c) => `(${c[0]},${c[1]})`).join(' '); }

// The cells of the falling piece: those taken now that were not in settled (both from
// taken_cells).
function piece_cells(now, settled) {
  const old = new Set(settled.map((c) => `${c[0]},${c[1]}`));
  return now.filter((c) => !old.has(`${c[0]},${c[1]}`));
}

// Waits until the canvas has not changed for ms: the game is idle or over.
async function settled_screen(page, ms, limit = 20000) {
  const until = Date.now() + limit;
  let last = await screen(page), since = Date.now();
  for (;;) {
    await new Promise((r) => setTimeout(r, 25));
    const s = await screen(page);
    if (differing(s, last).count) { last = s; since = Date.now(); }
    else if (Date.now() - since >= ms) return s;
    if (Date.now() > until) throw new Error(`the screen kept changing for ${limit} ms`);
  }
}

// A picture of the native build (tests/web/start_screen.cpp: start, panel-0 to panel-4), 5-6-5
// values.
function native(name) {
  const b = fs.readFileSync(`${process.env.NORVU_NATIVE}${name}.raw`);
  const out = new Uint16Array(W * H);
  for (let i = 0; i < out.length; i++) out[i] = b[2 * i] | (b[2 * i + 1] << 8);
  return out;
}

// Pixels of a and b that differ in the rectangle: count and bounding box.
function differing(a, b, x0 = 0, y0 = 0, w = W, h = H) {
  let count = 0, box = null;
  for (let y = y0; y < y0 + h; y++) {
    for (let x = x0; x < x0 + w; x++) {
      if (a[y * W + x] === b[y * W + x]) continue;
      count++;
      box = box ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)] : [x, y, x, y];
    }
  }
  return { count, box };
}

// The game's 5-6-5 screen as a PNG file, for a person to look at: written with the page's own
// canvas, saved under the build's screenshots folder.
async function save_screenshot(page, name) {
  const dir = process.env.NORVU_SCREENSHOTS;
  if (!dir) return;
  fs.mkdirSync(dir, { recursive: true });
  const data = await page.evaluate(() => document.getElementById('screen').toDataURL('image/png'));
  fs.writeFileSync(path.join(dir, `${name}.png`), Buffer.from(data.split(',')[1], 'base64'));
}

module.exports = {
  SITE, W, H, serve, browser, open_page, screen, wait_screen, start_game, taken_cells, differing,
  save_screenshot, left_col, top_row, shape_of, show, piece_cells, settled_screen, native,
};
