// play_test.js -- a game played by keys on the page, judged from the canvas: Return starts it,
// Left shifts the piece, Up turns it, Space drops it and the next piece comes; a held arrow
// repeats to the wall and stops there, and the browser's own key repeat adds no move.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support.js');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

test('a game played by keys', async () => {
  const server = await s.serve();
  const browser = await s.browser();
  try {
    const page = await s.open_page(browser);
    const empty = await s.start_game(page, server.url);
    const cells = async () => s.taken_cells(await s.screen(page), empty);

    await page.keyboard.press('Enter');
    await s.wait_screen(page, (now) => s.taken_cells(now, empty).length === 4);
    let piece = await cells();
    assert.ok(s.top_row(piece) <= 3, `the first piece is not at the top: ${s.show(piece)}`);

    // Left: one column, same shape (gravity may move it down meanwhile).
    const col = s.left_col(piece);
    if (col === 0) {
      await page.keyboard.press('ArrowRight');
      await s.wait_screen(page, (now) => s.left_col(s.taken_cells(now, empty)) === 1);
      piece = await cells();
    }
    await page.keyboard.press('ArrowLeft');
    const moved = s.taken_cells(await s.wait_screen(page, (now) => {
      const c = s.taken_cells(now, empty);
      return c.length === 4 && s.left_col(c) === s.left_col(piece) - 1;
    }), empty);
    assert.strictEqual(s.shape_of(moved), s.shape_of(piece), `${s.show(piece)} -> ${s.show(moved)}`);

    // Up turns it: a new shape, unless the piece is the square, which looks the same turned.
    await page.keyboard.press('ArrowUp');
    await sleep(150);
    const turned = await cells();
    const square = s.shape_of(moved) === '0,0 0,1 1,0 1,1';
    if (!square) assert.notStrictEqual(s.shape_of(turned), s.shape_of(moved), `Up did not turn ${s.show(moved)}`);

    // Space: the piece lands on the floor and the next one appears at the top.
    await page.keyboard.press('Space');
    const after = s.taken_cells(await s.wait_screen(page, (now) => s.taken_cells(now, empty).length === 8), empty);
    const landed = after.filter((c) => c[1] >= 16);
    assert.strictEqual(landed.length, 4, `the piece did not land on the floor: ${s.show(after)}`);
    assert.ok(Math.max(...landed.map((c) => c[1])) === 19, s.show(after));
    const next = after.filter((c) => c[1] < 16);
    assert.ok(s.top_row(next) <= 3, `no new piece at the top: ${s.show(after)}`);

    // Held Left: one step at once, then the repeat carries the piece to column 0 and ends there:
    // in wrap mode a repeat that went on would carry it through the wall to column 9.
    const floor = landed;
    await page.keyboard.down('ArrowLeft');
    await s.wait_screen(page, (now) => s.left_col(s.piece_cells(s.taken_cells(now, empty), floor)) === 0, 3000);
    await sleep(600);
    const held = s.piece_cells(await cells(), floor);
    await page.keyboard.up('ArrowLeft');
    assert.strictEqual(s.left_col(held), 0, `the repeat did not stop at the wall: ${s.show(held)}`);
    assert.ok(!held.some((c) => c[0] === 9) || s.shape_of(held).includes('9,'), s.show(held));

    // The browser's own key repeat (keydown events marked as repeats) adds no move: one press,
    // one step, and no game repeat is started by the browser's ones before 400 ms.
    const before = s.piece_cells(await cells(), floor);
    await page.keyboard.down('ArrowRight');
    for (let i = 0; i < 6; i++) {
      await sleep(30);
      await page.keyboard.down('ArrowRight');  // playwright sends these with repeat set
    }
    await page.keyboard.up('ArrowRight');
    await sleep(500);
    const one = s.piece_cells(await cells(), floor);
    assert.strictEqual(s.left_col(one), s.left_col(before) + 1, `${s.show(before)} -> ${s.show(one)}`);
  } finally {
    await browser.close();
    await server.close();
  }
});
