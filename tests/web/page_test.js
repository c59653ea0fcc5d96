// page_test.js -- the page around the game: keys reach the game without a click, the game's
// keys never scroll the page, the picture is scaled by whole pixels and centred, the keys and
// the notices are on the page, and nothing is asked of any server but the page's own.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support.js');

test('the page', async () => {
  const server = await s.serve();
  const browser = await s.browser();
  try {
    // A window short enough that the page could scroll if the keys were let through.
    const page = await s.open_page(browser, { width: 420, height: 360 });
    const start = await s.start_game(page, server.url);
    const room = await page.evaluate(() => document.documentElement.scrollHeight - window.innerHeight);
    assert.ok(room > 100, `the page cannot scroll at all (${room} px): the test shows nothing`);
    for (const key of ['ArrowDown', 'ArrowDown', 'Space', 'Enter', 'ArrowUp', 'ArrowRight', 'ArrowLeft']) {
      await page.keyboard.press(key);
    }
    const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY]);
    assert.deepStrictEqual(scrolled, [0, 0], 'the game keys scrolled the page');
    // And they reached the game, without a click: Space started a game.
    await s.wait_screen(page, (now) => s.taken_cells(now, start).length >= 4, 5000);

    // Whole device pixels per game pixel, at any window size; centred in the window.
    for (const size of [{ width: 1280, height: 1000 }, { width: 700, height: 1400 }, { width: 300, height: 300 }]) {
      await page.setViewportSize(size);
      const r = await page.evaluate(() => {
        const c = document.getElementById('screen');
        const b = c.getBoundingClientRect();
        return { w: b.width * devicePixelRatio, h: b.height * devicePixelRatio, x: b.left + b.width / 2,
                 rendering: getComputedStyle(c).imageRendering };
      });
      assert.ok(Number.isInteger(r.w / 200) && r.w / 200 >= 1 && r.h / 450 === r.w / 200, `${JSON.stringify(size)}: ${JSON.stringify(r)}`);
      assert.strictEqual(r.rendering, 'pixelated');
    }
    await page.setViewportSize({ width: 1280, height: 1000 });
    const game_x = await page.evaluate(() => { const b = document.getElementById('game').getBoundingClientRect(); return b.left; });
    assert.ok(game_x > 100, `the game is not centred: at ${game_x}`);

    const text = await page.textContent('aside');
    for (const key of ['Return', 'Space', '←', '→', '↑', '↓', 'w', 'q']) assert.ok(text.includes(key), `the key ${key} is not listed`);
    const notices = await page.getAttribute('a[href="notices.txt"]', 'href');
    assert.strictEqual(notices, 'notices.txt');
    const res = await page.request.get(server.url + 'notices.txt');
    const body = await res.text();
    for (const part of ['GNU LESSER GENERAL PUBLIC LICENSE', 'Version 2.1', 'norvu-', '.tar.gz', 'make web', 'FreeType', 'libpng', 'zlib']) {
      assert.ok(body.includes(part), `the notices lack ${part}`);
    }

    const outside = page.norvu_requests.filter((u) => !u.startsWith(server.url) && !u.startsWith('data:'));
    assert.deepStrictEqual(outside, [], 'requests outside the page\'s own server');
    console.log(`requests: ${server.requests.join(' ')}`);
  } finally {
    await browser.close();
    await server.close();
  }
});
