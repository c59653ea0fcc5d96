// start_screen_test.js -- the page's first picture is the native build's start screen, at the
// screen's own 16 bits, but for the title's one known pixel.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support.js');

// The title is drawn by the pinned FreeType and SDL_ttf in the page and by Debian's in the
// native build: Debian 12's draw one pixel of the "R" otherwise (Debian 13's draw it alike).
// Nothing else may differ.
const TITLE_SLACK = 4;

test('the start screen is the native one', async () => {
  const server = await s.serve();
  const browser = await s.browser();
  try {
    const page = await s.open_page(browser);
    const web = await s.start_game(page, server.url);
    await s.save_screenshot(page, 'web-start');
    const native = s.native('start');
    const well = s.differing(web, native, 0, 0, s.W, 400);
    assert.strictEqual(well.count, 0, `the well differs from the native one in ${JSON.stringify(well)}`);
    const strip = s.differing(web, native, 0, 400, s.W, 50);
    let title = null;  // the native title's box
    for (let y = 400; y < 450; y++) {
      for (let x = 0; x < s.W; x++) {
        if (native[y * s.W + x] === 0) continue;
        title = title ? [Math.min(title[0], x), Math.min(title[1], y), Math.max(title[2], x), Math.max(title[3], y)] : [x, y, x, y];
      }
    }
    assert.ok(title, 'no title on the native start screen');
    const in_title = s.differing(web, native, title[0], title[1], title[2] - title[0] + 1, title[3] - title[1] + 1);
    console.log(`strip: ${JSON.stringify(strip)}; the title's box ${JSON.stringify(title)}: ${JSON.stringify(in_title)}`);
    assert.strictEqual(strip.count, in_title.count, 'the strip differs outside the title');
    assert.ok(in_title.count <= TITLE_SLACK, `the title differs in ${in_title.count} pixels`);
  } finally {
    await browser.close();
    await server.close();
  }
});
