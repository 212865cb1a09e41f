// The report page in Debian's headless Chromium: it opens from the file with no network and no
// console error, shows the first game on a board with its graph and summary, steps through the
// games, and its screenshot shows a checkered board and the graph's marks.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';
import { annotate, tempDir, FIXTURES, NODES } from '../fixtures/helpers.js';
import { MARK_COLOURS } from '../lib/report.js';

const CHROMIUM = '/usr/bin/chromium';

const hex = (colour) => [1, 3, 5].map((at) => parseInt(colour.slice(at, at + 2), 16));
const near = (a, b, tolerance = 12) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

test('the report page: first game on the board with its graph and summary, no network, no console error', async () => {
  const dir = tempDir('annotate-report-');
  const report = path.join(dir, 'report');
  const run = annotate([path.join(FIXTURES, 'small.pgn'), '--nodes', NODES, '--out', path.join(dir, 'out.pgn'),
    '--report', report, '--quiet']);
  assert.equal(run.status, 0, run.stderr);
  assert.match(run.stdout, /^report: .*index\.html$/m);
  for (const number of [1, 3, 4]) {
    assert.match(fs.readFileSync(path.join(report, `game-${number}.svg`), 'utf8'), /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg"/);
  }
  assert.deepEqual(fs.readdirSync(report).sort(), ['game-1.svg', 'game-3.svg', 'game-4.svg', 'index.html']);

  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 760 }, deviceScaleFactor: 1 });
    const errors = [];
    const requests = [];
    page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.route(/^(?!file:|data:)/, (route) => { requests.push(route.request().url()); route.abort(); });
    await page.goto(`file://${path.join(report, 'index.html')}`);
    await page.waitForSelector('cg-board piece');

    // The first game: its title, all 32 pieces, the moves with the blunder, the graph and summary.
    assert.equal(await page.textContent('#game-title'), 'Amsel, Ada \u2013 Brun, Bo  1-0  (Club night, 2024.03.02)');
    assert.equal(await page.locator('cg-board piece').count(), 32);
    assert.match(await page.textContent('.lpv__moves'), /Nf6\?\?/);
    assert.equal(await page.locator('#graph svg circle.mark.blunder').count(), 1);
    assert.match(await page.textContent('#summary'), /3\.\.\. Nf6\?\? blunder \(0\.\d\d \u2192 #1\), best 3\.\.\. \S+/);
    assert.equal(await page.locator('#game-list li').count(), 3);
    assert.deepEqual(await page.locator('#players tbody td:first-child').allTextContents(),
      ['Amsel, Ada', 'Brun, Bo', 'Dorn, Di', 'Cole, Cy']);

    const png = PNG.sync.read(await page.screenshot());
    const pixel = (x, y) => {
      const at = (Math.round(y) * png.width + Math.round(x)) * 4;
      return [png.data[at], png.data[at + 1], png.data[at + 2]];
    };
    // The board: squares of two colours, alternating, read at each square's top-left corner.
    const board = await page.locator('cg-board').boundingBox();
    const size = board.width / 8;
    const colours = { light: [], dark: [] };
    for (let file = 0; file < 8; file += 1) {
      for (let rank = 0; rank < 8; rank += 1) {
        colours[(file + rank) % 2 === 0 ? 'light' : 'dark'].push(pixel(board.x + file * size + 3, board.y + rank * size + 3));
      }
    }
    for (const kind of ['light', 'dark']) for (const c of colours[kind]) assert.ok(near(c, colours[kind][0], 3), kind);
    assert.ok(!near(colours.light[0], colours.dark[0], 10), 'light and dark squares differ');
    // The graph: the blunder's dot and the evaluation line in their colours.
    const graph = await page.locator('#graph svg').boundingBox();
    let red = 0;
    let blue = 0;
    for (let y = graph.y; y < graph.y + graph.height; y += 1) {
      for (let x = graph.x; x < graph.x + graph.width; x += 1) {
        const c = pixel(x, y);
        if (near(c, hex(MARK_COLOURS.blunder), 20)) red += 1;
        if (near(c, [0x1b, 0x78, 0xd0], 20)) blue += 1;
      }
    }
    assert.ok(red >= 15, `the blunder's dot: ${red} pixels`);
    assert.ok(blue >= 100, `the evaluation line: ${blue} pixels`);
    fs.writeFileSync(path.join(dir, 'report.png'), PNG.sync.write(png));

    // A click at the graph's right end goes to the last move: Qxf7# took a pawn.
    const pieces = (count) => page.waitForFunction((n) => document.querySelectorAll('cg-board piece').length === n, count);
    await page.mouse.click(graph.x + graph.width - 12, graph.y + graph.height / 2);
    await pieces(31);
    // The graph's cursor follows the board: at the last half-move, at the graph's right end.
    const cursorX = () => page.evaluate(() => Number(document.querySelector('#graph line.cursor').getAttribute('x1')));
    await page.waitForFunction(() => Number(document.querySelector('#graph line.cursor').getAttribute('x1')) > 600);
    await page.keyboard.press('ArrowLeft');
    await page.waitForFunction(() => Number(document.querySelector('#graph line.cursor').getAttribute('x1')) < 600);
    assert.ok(await cursorX() > 500);
    // The next game in the list: the FEN start with its ten pieces.
    await page.click('#game-list li:nth-child(2) button');
    assert.match(await page.textContent('#game-title'), /^Dorn, Di \u2013 Amsel, Ada {2}0-1/);
    await pieces(10);
    assert.equal(await cursorX(), 34, 'a game from a FEN starts at the left of its graph');
    assert.match(await page.textContent('.lpv__moves'), /Ra1\?\?/);
    assert.deepEqual(errors, []);
    assert.deepEqual(requests, []);
  } finally {
    await browser.close();
  }
});
