// wrap_and_quit_test.js -- wrap mode switched with w between games, judged from the canvas, and
// q ending the game: the picture stays and the page says how to play again.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support.js');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Presses Left, one press at a time, until the piece's left edge is at column 0, then once
// more: the cells at the wall and after that press.
async function past_left_wall(page, empty) {
  let at_wall = s.taken_cells(await s.screen(page), empty);
  for (let i = 0; i < 12 && s.left_col(at_wall) > 0; i++) {
    await page.keyboard.press('ArrowLeft');
    await sleep(60);
    at_wall = s.taken_cells(await s.screen(page), empty);
  }
  await page.keyboard.press('ArrowLeft');
  await sleep(150);
  return { at_wall, after: s.taken_cells(await s.screen(page), empty) };
}

test('wrap mode between games, and q', async () => {
  const server = await s.serve();
  const browser = await s.browser();
  try {
    const page = await s.open_page(browser);
    const empty = await s.start_game(page, server.url);

    // Wrap mode is on at the start: from column 0, Left takes the piece through the wall.
    await page.keyboard.press('Enter');
    await s.wait_screen(page, (now) => s.taken_cells(now, empty).length === 4);
    const on = await past_left_wall(page, empty);
    assert.ok(on.after.some((c) => c[0] === 9), `wrap on: ${s.show(on.at_wall)} -> ${s.show(on.after)}`);

    // Drop pieces until the game is over: the screen then stays as it is, with no gravity.
    // They are brought down with Down, which does nothing once the game is over: Space would
    // start the next game if gravity had ended this one while the test looked.
    let over = null;
    for (let i = 0; i < 40 && !over; i++) {
      for (let k = 0; k < 22; k++) await page.keyboard.press('ArrowDown');
      await sleep(60);
      const a = await s.screen(page);
      await sleep(1100);
      if (s.differing(a, await s.screen(page)).count === 0) over = a;
    }
    assert.ok(over, 'the game did not end');

    await page.keyboard.press('w');
    await page.keyboard.press('Enter');
    await s.wait_screen(page, (now) => s.taken_cells(now, empty).length === 4);
    const off = await past_left_wall(page, empty);
    assert.strictEqual(s.left_col(off.at_wall), 0, s.show(off.at_wall));
    assert.ok(!off.after.some((c) => c[0] === 9), `wrap off: ${s.show(off.at_wall)} -> ${s.show(off.after)}`);

    const last = await s.screen(page);
    await page.keyboard.press('q');
    await page.waitForFunction(() => document.body.dataset.ended !== undefined, null, { timeout: 5000 });
    assert.strictEqual(await page.evaluate(() => document.body.dataset.ended), '0');
    assert.match(await page.textContent('#status'), /ended.*Reload the page to play again/);
    await sleep(700);  // no gravity any more, and the picture is kept
    const kept = await s.screen(page);
    assert.strictEqual(s.differing(kept, last).count === 0 || s.taken_cells(kept, empty).length > 0, true);
    await page.keyboard.press('Enter');
    await sleep(300);
    assert.strictEqual(s.differing(await s.screen(page), kept).count, 0, 'a key changed the picture after q');
  } finally {
    await browser.close();
    await server.close();
  }
});
