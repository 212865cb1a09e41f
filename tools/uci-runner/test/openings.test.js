'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { parseOpening, readOpenings } = require('../lib/openings');
const { START_FEN } = require('../lib/rules');

test('SAN with move numbers and coordinates read alike', () => {
  const san = parseOpening('1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. O-O');
  assert.equal(san.startFen, START_FEN);
  assert.deepEqual(san.moves, ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1b5', 'a7a6', 'e1g1']);
  assert.deepEqual(parseOpening('e2e4 e7e5 g1f3').moves, ['e2e4', 'e7e5', 'g1f3']);
  const fen = parseOpening('4k3/8/8/8/8/8/4P3/4K3 w - - ; e4 Kd7');
  assert.equal(fen.startFen, '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
  assert.deepEqual(fen.moves, ['e2e4', 'e8d7']);
});

test('an illegal move names its line', () => {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'openings-')), 'o.txt');
  fs.writeFileSync(file, '# c\n1. e4 e5\n\n1. d4 d5 2. Ke3\n');
  assert.throws(() => readOpenings(file), /o\.txt:4: illegal move "Ke3"/);
});

test('the shipped openings all read and differ', () => {
  const openings = readOpenings(path.join(__dirname, '..', 'openings.txt'));
  assert.ok(openings.length >= 20);
  const keys = new Set(openings.map((o) => o.moves.join(' ')));
  assert.equal(keys.size, openings.length);
});
