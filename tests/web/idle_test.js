// idle_test.js -- the game's loop waits for events: at the start screen and between games the
// page schedules nothing at all, and during a game it sleeps until the next timer of the game
// is due, never in short polling steps and never per animation frame.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support.js');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Notes every timeout and animation frame the page asks for, with its delay.
function watch_timers() {
  window.norvuTimers = [];
  const set_timeout = window.setTimeout, frame = window.requestAnimationFrame;
  window.setTimeout = function (f, ms) {
    window.norvuTimers.push(`timeout ${ms}`);
    return set_timeout.apply(this, arguments);
  };
  window.requestAnimationFrame = function () {
    window.norvuTimers.push('frame');
    return frame.apply(this, arguments);
  };
}
const taken_since = (page, n) => page.evaluate((k) => window.norvuTimers.slice(k), n);
const count = (page) => page.evaluate(() => window.norvuTimers.length);

test('nothing runs between events', async () => {
  const server = await s.serve();
  const browser = await s.browser();
  try {
    const page = await s.open_page(browser);
    await page.addInitScript(watch_timers);
    const empty = await s.start_game(page, server.url);

    let n = await count(page);
    await sleep(1500);
    assert.deepStrictEqual(await taken_since(page, n), [], 'at the start screen');

    // During a game the gravity timer alone runs (every 500 ms): the wait sleeps until it is
    // due, a step of hundreds of milliseconds less however late the page woke the last time,
    // where a polling wait would sleep 10 ms at a time.
    await page.keyboard.press('Enter');
    await s.wait_screen(page, (now) => s.taken_cells(now, empty).length === 4);
    n = await count(page);
    await sleep(1600);
    const in_game = await taken_since(page, n);
    assert.ok(in_game.length > 0, 'no timer during a game');
    for (const t of in_game) {
      assert.match(t, /^timeout \d+$/, `during a game: ${in_game}`);
      assert.ok(Number(t.split(' ')[1]) > 50, `a short sleep during a game: ${in_game}`);
    }

    // Between games: drop pieces until the game is over, then nothing is scheduled.
    for (let i = 0; i < 60; i++) {
      await page.keyboard.press('Space');
      await sleep(30);
      n = await count(page);
      await sleep(700);
      if ((await taken_since(page, n)).length === 0) break;
    }
    n = await count(page);
    await sleep(1500);
    assert.deepStrictEqual(await taken_since(page, n), [], 'between games');
  } finally {
    await browser.close();
    await server.close();
  }
});
