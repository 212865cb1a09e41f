'use strict';
// Reading a search's info lines: the last exact score with its main line wins, bounds are passed over.
const test = require('node:test');
const assert = require('node:assert/strict');
const { readInfo } = require('../lib/uci-engine');

test('info lines: depth, nodes, exact score and main line; bounds and short lines keep the last answer', () => {
  const cases = [
    { lines: ['info depth 7 seldepth 9 multipv 1 score cp 35 nodes 1200 nps 9000 time 13 pv e2e4 e7e5 g1f3'],
      want: { depth: 7, nodes: 1200, score: { cp: 35 }, pv: ['e2e4', 'e7e5', 'g1f3'] } },
    { lines: ['info depth 3 score mate -2 nodes 40 pv e8d8 d1d7'],
      want: { depth: 3, nodes: 40, score: { mate: -2 }, pv: ['e8d8', 'd1d7'] } },
    { lines: ['info depth 5 score cp 10 nodes 5 pv a2a3', 'info depth 6 score cp 90 lowerbound nodes 9 pv b2b4'],
      want: { depth: 6, nodes: 9, score: { cp: 10 }, pv: ['a2a3'] } },
    { lines: ['info depth 5 score cp 10 nodes 5 pv a2a3', 'info depth 6 currmove b2b4 currmovenumber 2'],
      want: { depth: 6, nodes: 5, score: { cp: 10 }, pv: ['a2a3'] } },
    { lines: ['info depth 1 score cp -4 nodes 1'], want: { depth: 1, nodes: 1, score: { cp: -4 }, pv: [] } },
  ];
  for (const { lines, want } of cases) {
    const info = {};
    for (const line of lines) readInfo(line, info);
    assert.deepEqual(info, want, lines.join(' | '));
  }
});
