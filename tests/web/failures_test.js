// failures_test.js -- a data file the server does not have, or has damaged, stops the game at
// start-up with the game's own line shown on the page, as the desktop prints it.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const s = require('./support.js');

const blocks = fs.readFileSync(path.join(s.SITE, 'blocks.png'));
const back = fs.readFileSync(path.join(s.SITE, 'back.png'));
// A PNG whose first data chunk's bytes are flipped: its header still reads as a picture.
function damaged(png) {
  const b = Buffer.from(png);
  for (let i = 40; i < b.length - 20; i++) b[i] ^= 0x5a;
  return b;
}

const cases = [
  { name: 'blocks.png missing', changes: { 'blocks.png': null }, line: /^Norvu could not start: Could not load blocks\.png: .+/ },
  { name: 'back.png missing', changes: { 'back.png': null }, line: /^Norvu could not start: Could not load back\.png: .+/ },
  { name: 'blocks.png damaged', changes: { 'blocks.png': damaged(blocks) }, line: /^Norvu could not start: Could not load blocks\.png: .+/ },
  { name: 'back.png damaged', changes: { 'back.png': damaged(back) }, line: /^Norvu could not start: Could not load back\.png: .+/ },
  { name: 'the font missing', changes: { 'pakenham.ttf': null }, line: /^Norvu could not start: Couldn't load 32 pt font: .+/ },
];

test('a start-up failure shows its line on the page', async (t) => {
  const browser = await s.browser();
  try {
    await Promise.all(cases.map(async (c) => {
      const server = await s.serve(c.changes);
      let page = null;
      try {
        page = await s.open_page(browser);
        await page.goto(server.url);
        await page.waitForFunction(() => document.body.dataset.ended !== undefined, null, { timeout: 20000 });
        const ended = await page.evaluate(() => document.body.dataset.ended);
        const status = await page.textContent('#status');
        console.log(`${c.name}: status ${ended}, page: ${status}`);
        assert.strictEqual(ended, '1', `${c.name}: the game ended with ${ended}`);
        assert.match(status, c.line, c.name);
        // The line is the game's own, the one it printed.
        assert.ok(page.norvu_console.some((l) => status.endsWith(l)), `${c.name}: ${page.norvu_console}`);
      } finally {
        if (page) await page.context().close();
        await server.close();
      }
    }));
  } finally {
    await browser.close();
  }
});
