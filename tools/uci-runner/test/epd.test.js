'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { parseOperations, parseEpdLine, readEpd, solves } = require('../lib/epd');

test('operations keep quoted operands whole, semicolons included', () => {
  const ops = parseOperations('bm Qxa8 d6 dxe6 g3; id "odd; name"; c0 "a b";');
  assert.deepEqual(ops.bm, ['Qxa8', 'd6', 'dxe6', 'g3']);
  assert.deepEqual(ops.id, ['odd; name']);
  assert.deepEqual(ops.c0, ['a b']);
});

test('several best moves in SAN become coordinates', () => {
  const r = parseEpdLine('rb3qk1/pQ3ppp/4p3/3P4/8/1P3N2/1P3PPP/3R2K1 w - - bm Qxa8 d6 dxe6 g3; id "WAC.031";');
  assert.equal(r.id, 'WAC.031');
  assert.equal(r.fen, 'rb3qk1/pQ3ppp/4p3/3P4/8/1P3N2/1P3PPP/3R2K1 w - - 0 1');
  assert.deepEqual(r.bm.map((m) => m.lan), ['b7a8', 'd5d6', 'd5e6', 'g2g3']);
  assert.deepEqual(r.am, []);
  assert.ok(solves(r, 'd5e6'));
  assert.ok(solves(r, 'g2g3'));
  assert.ok(!solves(r, 'f3e5'));
});

test('avoided moves, castling and promotion in SAN, check marks and a Black side to move', () => {
  const r = parseEpdLine('r3k2r/8/8/8/8/8/1p6/R3K2R b KQkq - am O-O-O bxa1=Q+; id "am test";');
  assert.deepEqual(r.bm, []);
  assert.deepEqual(r.am.map((m) => m.lan), ['e8c8', 'b2a1q']);
  assert.throws(() => parseEpdLine('r3k2r/1P6/8/8/8/8/8/R3K2R b KQkq - am O-O-O;'), /not legal/);
  const w = parseEpdLine('r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - am bxa8=Q+ O-O; bm b8=N;');
  assert.deepEqual(w.am.map((m) => m.lan), ['b7a8q', 'e1g1']);
  assert.deepEqual(w.bm.map((m) => m.lan), ['b7b8n']);
  assert.ok(solves(w, 'b7b8n'));
  assert.ok(!solves(w, 'b7b8q'));
  const onlyAvoid = parseEpdLine('4k3/8/8/8/8/8/8/R3K3 w Q - am Ra8+; id "x";');
  assert.ok(solves(onlyAvoid, 'a1a7'));
  assert.ok(!solves(onlyAvoid, 'a1a8'));
});

test('a move that is not legal or a record without bm/am is refused; others still read', () => {
  assert.throws(() => parseEpdLine('4k3/8/8/8/8/8/8/4K3 w - - bm Qh5; id "x";'), /not legal/);
  assert.throws(() => parseEpdLine('4k3/8/8/8/8/8/8/4K3 w - - id "x";'), /no bm or am/);
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'epd-')), 'suite.epd');
  fs.writeFileSync(file, [
    '# comment',
    '4k3/8/8/8/8/8/8/R3K3 w - - bm Ra8+; id "one";',
    '4k3/8/8/8/8/8/8/4K3 w - - bm Qh5; id "bad";',
    '',
    '4k3/8/8/8/8/8/8/R3K3 w - - hmvc 37; fmvn 60; bm Ra8+; id "three";',
  ].join('\n'));
  const { records, errors } = readEpd(file);
  assert.deepEqual(records.map((r) => r.id), ['one', 'three']);
  assert.equal(records[1].fen, '4k3/8/8/8/8/8/8/R3K3 w - - 37 60');
  assert.deepEqual(errors.map((e) => e.line), [3]);
});

// The shared folder lies beside the repository.
const WAC = path.resolve(__dirname, '..', '..', '..', '..', 'shared', 'suites', 'wac.epd');

test('every record of the reference suite reads', { skip: !fs.existsSync(WAC) && 'no shared suite here' }, () => {
  const { records, errors } = readEpd(WAC);
  assert.deepEqual(errors, []);
  assert.equal(records.length, 300);
  assert.ok(records.every((r) => r.bm.length > 0));
});
