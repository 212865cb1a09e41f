'use strict';
// The two commands end to end with fake engines: progress lines, summary, PGN file, exit codes.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const ROOT = path.join(__dirname, '..');
const FAKE = path.join(ROOT, 'fixtures', 'fake-engine.js');
const fake = (...args) => `"${process.execPath}" "${FAKE}" ${args.join(' ')}`;
const run = (script, args) => spawnSync(process.execPath, [path.join(ROOT, script), ...args],
  { encoding: 'utf8', timeout: 120000, env: { ...process.env, VARNEK_UCI: '' } });

test('match: pairs of games, a running score, the Elo summary and a PGN file', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'match-'));
  const pgn = path.join(dir, 'games.pgn');
  const out = run('match.js', [fake('crash'), '--engine', fake('name', 'Ours'), '--games', '2',
    '--tc', '30+0.5', '--pgn', pgn]);
  assert.equal(out.status, 0, out.stderr);
  const lines = out.stdout.split('\n');
  assert.equal(lines.filter((l) => /^game [12]\/2 /.test(l)).length, 2);
  assert.match(out.stdout, /game 1\/2 {2}Ours - Fake crash {2}1-0 .*\| Ours 1\/1 \(\+1 -0 =0\)/);
  assert.match(out.stdout, /game 2\/2 {2}Fake crash - Ours {2}0-1 .*\| Ours 2\/2 \(\+2 -0 =0\)/);
  assert.match(out.stdout, /Score of Ours vs Fake crash: 2 - 0 \(\+2 -0 =0\) in 2 games, 100\.0%/);
  assert.match(out.stdout, /Draw rate: 0\.0%/);
  assert.match(out.stdout, /Elo difference: \+inf \+- inf/);
  assert.match(out.stdout, /Faults of Ours: none; of Fake crash: 2 crash/);
  const text = fs.readFileSync(pgn, 'utf8');
  assert.equal(text.match(/^\[Event /gm).length, 2);
  assert.match(text, /\[TimeControl "30\+0\.5"\]/);
});

test('match: the move cap draws and the opening is the same for both colours', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'match-'));
  const openings = path.join(dir, 'o.txt');
  fs.writeFileSync(openings, '1. d4 d5\n');
  const pgn = path.join(dir, 'games.pgn');
  const out = run('match.js', [fake('first'), '--engine', fake('name', 'Ours'), '--games', '2',
    '--max-moves', '3', '--openings', openings, '--pgn', pgn]);
  assert.equal(out.status, 0, out.stderr);
  assert.match(out.stdout, /Score of Ours vs Fake first: 1 - 1 \(\+0 -0 =2\)/);
  assert.match(out.stdout, /Draw rate: 100\.0%/);
  assert.match(out.stdout, /Elo difference: \+0\.0 \+- 0\.0/);
  assert.equal(fs.readFileSync(pgn, 'utf8').match(/1\. d4 \{book\} d5 \{book\}/g).length, 2);
  assert.match(out.stdout, /Least time left after a move: Ours \d+ ms, Fake first \d+ ms/);
});

test('match: bad arguments and an engine that does not start are refused', () => {
  assert.equal(run('match.js', ['--engine', fake('first'), fake('first'), '--tc', 'fast']).status, 2);
  assert.equal(run('match.js', ['--engine', fake('first'), fake('first'), '--games', '-3']).status, 2);
  assert.equal(run('match.js', [fake('first')]).status, 2);
  const missing = run('match.js', ['/nonexistent/engine', '--engine', fake('first')]);
  assert.equal(missing.status, 1);
  assert.match(missing.stderr, /does not start as a UCI engine/);
});

test('suite: each position, the running count and the total solved', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'suite-'));
  const file = path.join(dir, 's.epd');
  fs.writeFileSync(file, [
    '6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#; id "mate";',
    '4k3/8/8/8/8/8/8/R3K3 w - - am Ra8+; id "avoid";',
    '4k3/8/8/8/8/8/8/R3K3 w - - bm Qh5; id "broken";',
  ].join('\n'));
  const out = run('suite.js', [file, '--engine', fake('script', 'a1a8'), '--time', '50']);
  assert.equal(out.status, 0, out.stderr);
  assert.match(out.stdout, /line 3: skipped, move "Qh5" is not legal/);
  assert.match(out.stdout, /1\/2 mate +bm Ra8# +played Ra8# \(a1a8\) +ok +\| solved 1\/1/);
  assert.match(out.stdout, /2\/2 avoid +am Ra8\+ +played Ra8\+ \(a1a8\) +FAIL \| solved 1\/2/);
  assert.match(out.stdout, /Solved 1 of 2 \(50 ms per position\)/);
  assert.match(out.stdout, /Not solved: avoid/);

  const crashing = run('suite.js', [file, '--engine', fake('crash'), '--depth', '3']);
  assert.equal(crashing.status, 0, crashing.stderr);
  assert.match(crashing.stdout, /1\/2 mate .*engine crashed/);
  assert.match(crashing.stdout, /Solved 0 of 2 \(depth 3 per position\)/);
  assert.equal(run('suite.js', [file, '--engine', fake('first'), '--time', '5', '--depth', '3']).status, 2);
});
