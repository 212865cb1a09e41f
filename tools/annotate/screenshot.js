#!/usr/bin/env node
// Takes the README's picture of a report: node tools/annotate/screenshot.js DIR OUT.png [PLY]
// opens DIR/index.html in Debian's headless Chromium, goes to half-move PLY of the first game
// (through the graph, as a reader would click it) and saves a screenshot.
import path from 'node:path';
import { chromium } from 'playwright-core';

const [dir, out, ply = '0'] = process.argv.slice(2);
if (!dir || !out) {
  process.stderr.write('usage: node tools/annotate/screenshot.js REPORT_DIR OUT.png [PLY]\n');
  process.exit(2);
}
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 780 }, deviceScaleFactor: 1 });
  await page.goto(`file://${path.resolve(dir, 'index.html')}`);
  await page.waitForSelector('cg-board piece');
  await page.evaluate((target) => {
    const game = JSON.parse(document.getElementById('games-data').textContent)[0];
    const svg = document.querySelector('#graph svg');
    const box = svg.getBoundingClientRect();
    const x = box.left + ((game.graph.left + target * game.graph.step) / game.graph.width) * box.width;
    svg.dispatchEvent(new MouseEvent('click', { clientX: x, clientY: box.top + box.height / 2, bubbles: true }));
  }, Number(ply));
  await page.waitForTimeout(300);   // the board's move animation
  await page.screenshot({ path: out });
} finally {
  await browser.close();
}
