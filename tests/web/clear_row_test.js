// clear_row_test.js -- a game played by keys until a row is cleared, judged from the canvas
// alone: each new piece is read off the screen, turned with Up to learn its shapes, placed
// where it completes rows or keeps the pile low and flat with the fewest holes, and dropped
// with Space. After every drop the well must show exactly the blocks the rules give (the piece
// locked, full rows removed, the rows above moved down) and the next piece; the panel then
// shows the count as the native build draws it, 0 after the first lock and the rows the
// clearing one removed after that one.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support.js');

const PANEL_Y = 428;
// The panel's texts are drawn by the pinned FreeType and SDL_ttf on the page and by Debian's
// natively, as the title is: Debian 12's draw one or two of their pixels otherwise.
const PANEL_SLACK = 4;

const key = (c) => `${c[0]},${c[1]}`;
const shape = (cells) => {
  const x = s.left_col(cells), y = s.top_row(cells);
  return cells.map((c) => [c[0] - x, c[1] - y]);
};

// The well after cells are dropped straight down from their place onto settled (wrap mode
// off): the settled cells with full rows removed, and the count of rows removed.
function drop(settled, cells) {
  const taken = new Set(settled.map(key));
  const fits = (dy) => cells.every((c) => c[1] + dy < 20 && !taken.has(key([c[0], c[1] + dy])));
  let dy = 0;
  while (fits(dy + 1)) dy++;
  const all = settled.concat(cells.map((c) => [c[0], c[1] + dy]));
  const full = [];
  for (let row = 0; row < 20; row++) if (all.filter((c) => c[1] === row).length === 10) full.push(row);
  const kept = all.filter((c) => !full.includes(c[1]))
                  .map((c) => [c[0], c[1] + full.filter((r) => r > c[1]).length]);
  return { settled: kept.sort((a, b) => a[1] - b[1] || a[0] - b[0]), lines: full.length };
}

// Lower is better: a completed row beats everything; then holes under blocks, then the
// difference in height between neighbouring columns, then the height: so the pile stays flat
// and low and its rows fill, where towers beside empty columns would leave every row open.
function badness(result) {
  let holes = 0, height = 0, bumps = 0, last = null;
  for (let col = 0; col < 10; col++) {
    const rows = result.settled.filter((c) => c[0] === col).map((c) => c[1]);
    const h = rows.length ? 20 - Math.min(...rows) : 0;
    height += h;
    holes += h - rows.length;
    if (last !== null) bumps += Math.abs(h - last);
    last = h;
  }
  return -1000 * result.lines + 40 * holes + 4 * bumps + height;
}

test('a row cleared, and the panel', async () => {
  const server = await s.serve();
  const browser = await s.browser();
  try {
    const page = await s.open_page(browser);
    const empty = await s.start_game(page, server.url);
    const native0 = s.native('panel-0');
    const taken = async () => s.taken_cells(await s.screen(page), empty);
    const piece_now = async (settled) => s.piece_cells(await taken(), settled);

    await page.keyboard.press('w');  // wrap off: the planner's walls
    await page.keyboard.press('Enter');
    let settled = [];
    let first_lock = true;
    const learnt = new Map();  // a shape a piece came in with: its shapes, turn by turn
    for (let n = 0; n < 60; n++) {
      await s.wait_screen(page, (now) => s.piece_cells(s.taken_cells(now, empty), settled).length === 4, 5000);

      // Its shapes, turn by turn; four turns bring it back. Each key is followed by the screen
      // that shows its move, however long a busy machine takes to answer. A key the game
      // refuses (the square turns into itself, the wall or the pile stops a shift) moves
      // nothing: the game answers its events in order, so once two gravity steps have shown
      // after the key without its move, the first of them at the latest came after the key,
      // and the key was refused. So was it when the piece locked meanwhile.
      const pressed = async (k, moved) => {
        const before = await piece_now(settled);
        await page.keyboard.press(k);
        let last = before, falls = 0;
        try {
          await s.wait_screen(page, (now) => {
            const piece = s.piece_cells(s.taken_cells(now, empty), settled);
            if (moved(before, piece)) return true;
            if (piece.length !== 4) return true;
            if (s.top_row(piece) > s.top_row(last)) falls++;
            last = piece;
            return falls >= 2;
          }, 20000);
        } catch (e) { /* no answer at all: the drop's check below says what the well shows */ }
      };
      const turned = (a, b) => b.length === 4 && JSON.stringify(shape(a)) !== JSON.stringify(shape(b));
      const shifted = (a, b) => b.length === 4 && s.left_col(a) !== s.left_col(b);
      // A piece that comes in with a shape seen before turns as that one did: its turns are
      // learnt once, so that later pieces spend their fall on their moves alone. A learning
      // in which a turn was refused (two shapes in a row the same) is not kept.
      const first = shape(await piece_now(settled));
      const square = first.every((c) => c[0] < 2 && c[1] < 2);
      let seen = learnt.get(JSON.stringify(first));
      if (!seen) {
        seen = [];
        for (let r = 0; r < 4; r++) {
          if (square) {
            seen.push(first);
            continue;
          }
          seen.push(shape(await piece_now(settled)));
          await pressed('ArrowUp', turned);
        }
        const text = seen.map((c) => JSON.stringify(c));
        if (square || text.every((t, r) => t !== text[(r + 1) % 4])) learnt.set(text[0], seen);
      }
      let best = null;
      const start = await piece_now(settled);
      for (let r = 0; r < 4; r++) {
        const w = Math.max(...seen[r].map((c) => c[0])) + 1;
        for (let col = 0; col + w <= 10; col++) {
          const cells = seen[r].map((c) => [c[0] + col, c[1] + s.top_row(start)]);
          const b = badness(drop(settled, cells));
          if (!best || b < best.b) best = { r, col, b };
        }
      }
      const now_r = seen.findIndex((c) => JSON.stringify(c) === JSON.stringify(shape(start)));
      for (let i = 0; !square && i < (best.r - Math.max(now_r, 0) + 4) % 4; i++) await pressed('ArrowUp', turned);
      for (let tries = 0; tries < 12; tries++) {
        const at = s.left_col(await piece_now(settled));
        if (at === best.col) break;
        await pressed(at > best.col ? 'ArrowLeft' : 'ArrowRight', shifted);
      }

      // What the rules make of the piece where it is now, against what the screen then shows.
      const placed = await piece_now(settled);
      const expected = drop(settled, placed);
      await page.keyboard.press('Space');
      const want = new Set(expected.settled.map(key));
      let shown;
      try {
        shown = await s.wait_screen(page, (now) => {
          const t = s.taken_cells(now, empty);
          return expected.settled.every((c) => t.some((d) => key(d) === key(c))) &&
                 s.piece_cells(t, expected.settled).length === 4;
        }, 3000);
      } catch (e) {
        assert.fail(`after dropping ${s.show(placed)} onto ${s.show(settled)} the well shows ` +
                    `${s.show(await taken())}, not ${s.show(expected.settled)} and a new piece`);
      }
      const extra = s.piece_cells(s.taken_cells(shown, empty), expected.settled);
      assert.ok(extra.every((c) => !want.has(key(c))) && s.top_row(extra) <= 3, `no new piece at the top: ${s.show(extra)}`);
      settled = expected.settled;

      const panel = s.differing(shown, s.native(`panel-${expected.lines}`), 0, PANEL_Y, s.W, s.H - PANEL_Y);
      if (first_lock || expected.lines) {
        console.log(`piece ${n + 1}: ${expected.lines} rows cleared; the panel against the native one: ${JSON.stringify(panel)}`);
        assert.ok(panel.count <= PANEL_SLACK, `the panel after ${expected.lines ? 'the clearing' : 'the first'} lock is not the native one: ${JSON.stringify(panel)}`);
        first_lock = false;
      }
      if (expected.lines) {
        await s.save_screenshot(page, 'web-row-cleared');
        assert.ok(s.differing(shown, native0, 0, PANEL_Y, s.W, s.H - PANEL_Y).count > 0, 'the panel did not change');
        return;
      }
    }
    assert.fail('no row cleared in 60 pieces');
  } finally {
    await browser.close();
    await server.close();
  }
});
