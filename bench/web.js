// web.js -- what make bench-web runs: the web build's site measured in Debian's chromium,
// headless, served from 127.0.0.1 (tools/web-serve.js), and written to a Markdown file.
//   1. the bytes the page loads, raw and gzipped (gzip -9, as a server compressing them sends)
//   2. the time from navigation to the start screen on the canvas (the first whole-screen
//      update, timed by the page's own clock), over fresh pages
//   3. key to pixel on the canvas: Left and Right by turns during a game, after gaps with a
//      random part, each from the key event's time stamp to the canvas update that follows it
//      (and to the next animation frame after that update, when the browser paints it)
//   4. CPU in 10 s idle at the start screen against an empty page in the same browser: the
//      page's main-thread task time (the devtools' TaskDuration) and the whole browser's CPU
//      time (every chromium process, from /proc)
// Usage: node bench/web.js SITE OUT.md   (NODE_PATH: the driver, tools/web-driver.sh)
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { chromium } = require('playwright-core');
const { serve } = require('../tools/web-serve.js');

const [site, out] = process.argv.slice(2);
const CHROMIUM = process.env.NORVU_CHROMIUM || '/usr/bin/chromium';
const LOADS = 10;      // fresh pages for the start-up time
const KEYS = 200;      // key-to-pixel samples
const IDLE_MS = 10000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Notes, in the page, the time of every canvas update and of the frame that follows it, and
// the time stamp of every key event.
function instrument() {
  window.norvuPuts = [];
  window.norvuFrames = [];
  window.norvuKeys = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, x, y) {
    const t = performance.now();
    window.norvuPuts.push({ t, w: image.width, h: image.height });
    requestAnimationFrame(() => window.norvuFrames.push({ put: t, frame: performance.now() }));
    return put.apply(this, arguments);
  };
  window.addEventListener('keydown', (e) => window.norvuKeys.push(e.timeStamp), true);
}

function quantile(sorted, q) {
  if (!sorted.length) return NaN;
  const i = (sorted.length - 1) * q, lo = Math.floor(i), hi = Math.ceil(i);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (i - lo);
}
const ms = (v) => (Number.isFinite(v) ? v.toFixed(1) : 'n/a');

// CPU seconds of every chromium process (user + system), from /proc.
function browser_cpu() {
  let ticks = 0;
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!cmd.startsWith(CHROMIUM) && !cmd.includes('/chromium/chromium')) continue;
      const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      ticks += Number(f[11]) + Number(f[12]);
    } catch { /* gone meanwhile */ }
  }
  return ticks / 100;
}

async function idle_cpu(url) {
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true });
  try {
    const page = await browser.newPage();
    await page.addInitScript(instrument);
    await page.goto(url);
    if (!url.endsWith('empty.html')) {
      await page.waitForFunction(() => window.norvuPuts.some((p) => p.w === 200 && p.h === 450));
    }
    await sleep(1000);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const t0 = await task(), c0 = browser_cpu();
    await sleep(IDLE_MS);
    const t1 = await task(), c1 = browser_cpu();
    return { task_ms: (t1 - t0) * 1000, cpu_pct: ((c1 - c0) / (IDLE_MS / 1000)) * 100 };
  } finally {
    await browser.close();
  }
}

(async () => {
  const server = await serve(site, 0, { 'empty.html': Buffer.from('<!DOCTYPE html><title>empty</title>\n') });
  const lines = [];
  try {
    // 1. The bytes the page loads.
    const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true });
    let page = await browser.newPage();
    await page.addInitScript(instrument);
    server.requests.length = 0;
    await page.goto(server.url);
    await page.waitForFunction(() => window.norvuPuts.some((p) => p.w === 200 && p.h === 450));
    await sleep(300);
    const loaded = [...new Set(server.requests.map((u) => u.replace(/^\//, '') || 'index.html'))];
    let raw = 0, gz = 0;
    const rows = loaded.map((name) => {
      const b = fs.readFileSync(path.join(site, name));
      const g = zlib.gzipSync(b, { level: 9 }).length;
      raw += b.length;
      gz += g;
      return `| ${name} | ${b.length} | ${g} |`;
    });
    lines.push('## Bytes the page loads', '', '| file | bytes | gzip -9 |', '| --- | ---: | ---: |', ...rows,
               `| **all** | **${raw}** | **${gz}** |`, '');
    await page.close();

    // 2. Navigation to the start screen, over fresh pages (the browser's cache off).
    const starts = [];
    for (let i = 0; i < LOADS; i++) {
      const context = await browser.newContext();
      const p = await context.newPage();
      await p.route('**/*', (route) => route.continue());  // no cache between loads
      await p.addInitScript(instrument);
      await p.goto(server.url);
      await p.waitForFunction(() => window.norvuPuts.some((q) => q.w === 200 && q.h === 450));
      starts.push(await p.evaluate(() => window.norvuPuts.find((q) => q.w === 200 && q.h === 450).t));
      await context.close();
    }
    starts.sort((a, b) => a - b);
    lines.push('## Navigation to the start screen', '',
               `${LOADS} fresh pages, ms from navigation start to the whole screen's first update on the canvas:`,
               `median ${ms(quantile(starts, 0.5))}, min ${ms(starts[0])}, max ${ms(starts[starts.length - 1])}.`, '');

    // 3. Key to pixel during a game.
    page = await browser.newPage();
    await page.addInitScript(instrument);
    await page.goto(server.url);
    await page.waitForFunction(() => window.norvuPuts.some((p) => p.w === 200 && p.h === 450));
    await page.keyboard.press('Enter');
    await sleep(200);
    const to_put = [], to_frame = [];
    let lost = 0;
    for (let i = 0; i < KEYS; i++) {
      await sleep(50 + Math.random() * 90);
      const before = await page.evaluate(() => [window.norvuKeys.length, window.norvuPuts.length]);
      await page.keyboard.press(i % 2 ? 'ArrowRight' : 'ArrowLeft');
      await sleep(40);
      const r = await page.evaluate(([k, p]) => {
        const key = window.norvuKeys[k];
        const put = window.norvuPuts.slice(p).find((q) => q.t >= key);
        const frame = put && window.norvuFrames.find((f) => f.put === put.t);
        return { key, put: put && put.t, frame: frame && frame.frame };
      }, before);
      if (r.put === undefined) { lost++; continue; }
      to_put.push(r.put - r.key);
      if (r.frame !== undefined) to_frame.push(r.frame - r.key);
      // A game that has ended (the screen no longer changes) starts again.
      if (i % 40 === 39) await page.keyboard.press('Enter');
    }
    to_put.sort((a, b) => a - b);
    to_frame.sort((a, b) => a - b);
    lines.push('## Key to pixel', '',
               `Left and Right by turns during a game, ${to_put.length} samples (${lost} without an update: the piece at a wall):`, '',
               '| from the key event to | p50 ms | p99 ms | max ms |', '| --- | ---: | ---: | ---: |',
               `| the canvas update | ${ms(quantile(to_put, 0.5))} | ${ms(quantile(to_put, 0.99))} | ${ms(to_put[to_put.length - 1])} |`,
               `| the next animation frame | ${ms(quantile(to_frame, 0.5))} | ${ms(quantile(to_frame, 0.99))} | ${ms(to_frame[to_frame.length - 1])} |`, '');
    await browser.close();

    // 4. Idle CPU: an empty page, then the game at its start screen, each in a browser of its own.
    const empty = await idle_cpu(server.url + 'empty.html');
    const game = await idle_cpu(server.url);
    lines.push('## Idle at the start screen, 10 s', '',
               '| page | main-thread task time ms | chromium CPU, % of a core |', '| --- | ---: | ---: |',
               `| an empty page | ${ms(empty.task_ms)} | ${empty.cpu_pct.toFixed(2)} |`,
               `| Norvu's start screen | ${ms(game.task_ms)} | ${game.cpu_pct.toFixed(2)} |`, '');
  } finally {
    await server.close();
  }
  const emver = (() => { try { return require('node:child_process').execSync("dpkg-query -W -f='${Package} ${Version}, ' emscripten chromium").toString().replace(/, $/, ''); } catch { return ''; } })();
  const head = ['# Norvu in a web browser: measured', '',
                `Written by \`make bench-web\` on ${new Date().toISOString().slice(0, 10)}: Debian's chromium, headless, the site served from 127.0.0.1 (${emver || 'versions unknown'}).`, ''];
  fs.writeFileSync(out, head.concat(lines).join('\n'));
  console.log(head.concat(lines).join('\n'));
})().catch((e) => { console.error(e); process.exit(1); });
