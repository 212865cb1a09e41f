// The command end to end with this build's varnek-uci at small node counts.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { spawn, spawnSync } from 'node:child_process';
import { parsePgn, parseComment, emptyHeaders } from 'chessops/pgn';
import { parseSan } from 'chessops/san';
import { readGames } from '../lib/games.js';
import { positionAt } from '../lib/analyse.js';
import { annotate, tempDir, FIXTURES, ENGINE, NODES, TOOL } from '../fixtures/helpers.js';

const SMALL = path.join(FIXTURES, 'small.pgn');

// The evaluations written on a game's main line, from White's side in centipawns (mate +-1000,
// as the summary counts them), or null where none is written.
function writtenScores(game) {
  return [...game.moves.mainlineNodes()].map((node) => {
    const ev = (node.data.comments ?? []).map(parseComment).find((c) => c.evaluation)?.evaluation;
    if (!ev) return null;
    if (ev.mate !== undefined) return ev.mate > 0 ? 1000 : -1000;
    return Math.max(-1000, Math.min(1000, Math.round(ev.pawns * 100)));
  });
}

const winPercent = (cp) => 50 + 50 * (2 / (1 + Math.exp(-0.00368208 * cp)) - 1);

let single;   // the run on the small collection, shared by the tests below
function singleRun() {
  if (single) return single;
  const dir = tempDir('annotate-');
  const out = path.join(dir, 'small-annotated.pgn');
  const run = annotate([SMALL, '--nodes', NODES, '--out', out]);
  assert.equal(run.status, 0, run.stderr);
  single = { run, out, text: fs.readFileSync(out, 'utf8'), dir };
  single.games = parsePgn(single.text, emptyHeaders);
  return single;
}

test('a collection with comments, variations, a FEN start and broken games: the good ones annotated, the broken named', () => {
  const { run, games, text } = singleRun();
  assert.deepEqual(games.map((g) => g.headers.get('Round')), ['1', '3', '4']);
  assert.match(run.stdout, /^game 2 \(Cole, Cy - Dorn, Di, Club night, Lyon, 2024\.03\.02, round 2\): skipped, move 2\. Ke3 is not legal$/m);
  assert.match(run.stdout, /^game 5 \(Brun, Bo - Cole, Cy, .*round 5\): skipped, its set-up cannot be read/m);
  assert.match(run.stdout, /3 games annotated, 2 skipped: .*small-annotated\.pgn; 23 positions in/);

  // Each game reads back with the same moves and tags; every move has its evaluation but the mate.
  const original = readGames(fs.readFileSync(SMALL, 'utf8')).entries.filter((e) => e.play);
  games.forEach((game, index) => {
    const again = readGames(`${text.split(/\n\n(?=\[Event)/)[index]}`).entries[0];
    assert.deepEqual(again.play.moves.map((m) => m.uci), original[index].play.moves.map((m) => m.uci));
    assert.deepEqual([...game.headers], [...original[index].game.headers]);
    const scores = writtenScores(game);
    const last = original[index].play.finalPos;
    scores.forEach((score, ply) => {
      const mateEnds = ply === scores.length - 1 && last.isCheckmate();
      assert.equal(score === null, mateEnds, `game ${index + 1} ply ${ply + 1}`);
    });
  });

  // The game's own comments and variation stay.
  const first = games[0];
  assert.deepEqual(first.comments, ['A short one.']);
  const nodes = [...first.moves.mainlineNodes()];
  assert.ok(nodes[0].data.comments.includes("The king's pawn [%clk 0:05:00]"));
  assert.deepEqual(nodes[2].children.map((c) => c.data.san), ['Nc6', 'Nf6']);
  assert.ok([...games[2].moves.mainlineNodes()][3].data.comments.includes('Mirror.'));
});

test('a blunder into mate is marked ?? with its refutation and the better line, which avoids the mate', () => {
  const { games, text } = singleRun();
  assert.match(text, /3\. Qh5 \{ \[%eval [-0-9.]+\] \} Nf6\?\? \$18 \{ \[%eval #1\] Blunder \(refuted by 4\. Qxf7#\)\. 3\.\.\. (\S+) was best\. \} \( 3\.\.\. \1 /);
  const nodes = [...games[0].moves.mainlineNodes()];
  const qh5 = nodes[4];
  assert.equal(qh5.children[0].data.san, 'Nf6');
  assert.deepEqual(qh5.children[0].data.nags, [4, 18]);
  const better = qh5.children[1];
  // Oracle: the rules. After Nf6 Qxf7 mates; after the engine's move it does not.
  const play = readGames(fs.readFileSync(SMALL, 'utf8')).entries[0].play;
  const before = positionAt(play, 5);
  const blunder = before.clone();
  blunder.play(parseSan(blunder, 'Nf6'));
  blunder.play(parseSan(blunder, 'Qxf7#'));
  assert.ok(blunder.isCheckmate());
  const saved = before.clone();
  saved.play(parseSan(saved, better.data.san));
  const capture = parseSan(saved, 'Qxf7');
  if (capture) {
    saved.play(capture);
    assert.ok(!saved.isCheckmate(), `${better.data.san} still allows Qxf7#`);
  }
  // The line goes on legally and is scored by the engine.
  assert.match(better.data.comments[0], /^\[%eval -?\d+\.\d\d\]$/);
  let pos = before.clone();
  for (let node = better; node; node = node.children[0]) {
    const move = parseSan(pos, node.data.san);
    assert.ok(move, `${node.data.san} in the better line`);
    pos.play(move);
  }
});

test('every mark agrees with the written evaluations and the thresholds; the summary with the losses', () => {
  const { games, run } = singleRun();
  const glyphOf = (drop) => (drop >= 30 ? '??' : drop >= 20 ? '?' : drop >= 10 ? '?!' : '');
  let marks = 0;
  for (const game of games) {
    const scores = writtenScores(game);
    const nodes = [...game.moves.mainlineNodes()];
    const whiteFirst = !/ b /.test(game.headers.get('FEN') ?? 'x w ');
    const losses = { white: [], black: [] };
    for (let ply = 1; ply < nodes.length; ply += 1) {
      // The first move's "before" is the start position, whose score is not written.
      if (scores[ply] === null) continue;
      const white = (ply % 2 === 0) === whiteFirst;
      const sign = white ? 1 : -1;
      const drop = Math.max(0, sign * (winPercent(scores[ply - 1]) - winPercent(scores[ply])));
      const glyph = { 6: '?!', 2: '?', 4: '??' }[(nodes[ply].data.nags ?? []).find((n) => [2, 4, 6].includes(n))] ?? '';
      assert.equal(glyph, glyphOf(drop), `${game.headers.get('Round')}: ${nodes[ply].data.san} drop ${drop.toFixed(1)}`);
      if (glyph) marks += 1;
      losses[white ? 'white' : 'black'].push(Math.max(0, sign * (scores[ply - 1] - scores[ply])));
    }
    // The side that did not move first has all its moves' losses written.
    const second = whiteFirst ? 'black' : 'white';
    const name = game.headers.get(second === 'white' ? 'White' : 'Black');
    const average = Math.round(losses[second].reduce((a, b) => a + b, 0) / losses[second].length);
    const label = second === 'white' ? 'White' : 'Black';
    assert.match(run.stdout, new RegExp(`^  ${label} ${name}: average centipawn loss ${average}, `, 'm'));
  }
  assert.ok(marks >= 1, 'Nf6?? is among the moves checked');
  assert.match(run.stdout, /^ {2}Black Brun, Bo: average centipawn loss \d+, 0 inaccuracies, 0 mistakes, 1 blunder \(3 moves\)$/m);
  assert.match(run.stdout, /^ {2}Black Amsel, Ada: average centipawn loss \d+, 0 inaccuracies, 0 mistakes, 1 blunder \(3 moves\)$/m);
  assert.match(run.stdout, /^player +games +moves +avg cp loss +inaccuracies +mistakes +blunders$/m);
  assert.match(run.stdout, /^Amsel, Ada +3 +11 +\d+ +0 +0 +1$/m);
});

test('the same on every run, and a game annotated alone as within its collection', () => {
  const { text, dir } = singleRun();
  const again = path.join(dir, 'again.pgn');
  assert.equal(annotate([SMALL, '--nodes', NODES, '--out', again, '--quiet']).status, 0);
  assert.equal(fs.readFileSync(again, 'utf8'), text);
  const alone = path.join(dir, 'alone.pgn');
  const source = fs.readFileSync(SMALL, 'utf8').split(/\n\n(?=\[Event)/);
  fs.writeFileSync(alone, source[3]);
  const out = path.join(dir, 'alone-out.pgn');
  assert.equal(annotate([alone, '--nodes', NODES, '--out', out]).status, 0);
  assert.equal(fs.readFileSync(out, 'utf8'), text.split(/\n\n(?=\[Event)/)[2]);
});

test('two shards merged equal the single run', () => {
  const { text } = singleRun();
  const dir = tempDir('annotate-shards-');
  const input = path.join(dir, 'small.pgn');
  fs.copyFileSync(SMALL, input);
  const parts = [1, 2].map((k) => {
    const run = annotate([input, '--nodes', NODES, '--shard', `${k}/2`]);
    assert.equal(run.status, 0, run.stderr);
    return path.join(dir, `small-annotated.part-${k}-of-2.pgn`);
  });
  assert.match(fs.readFileSync(parts[1], 'utf8'), /^% varnek-annotate shard 2\/2 of 5 games\n% varnek-annotate game 2 skipped\n% varnek-annotate game 4\n\[Event/);
  const merged = path.join(dir, 'merged.pgn');
  const run = annotate(['--merge', parts[1], parts[0], '--out', merged]);
  assert.equal(run.status, 0, run.stderr);
  assert.match(run.stdout, /merged 2 parts: 3 games written/);
  assert.equal(fs.readFileSync(merged, 'utf8'), text);
});

test('bad arguments and files are refused with the reason; the input is never overwritten', () => {
  const dir = tempDir('annotate-bad-');
  const empty = path.join(dir, 'empty.pgn');
  fs.writeFileSync(empty, '\n\n');
  const input = path.join(dir, 'in.pgn');
  fs.copyFileSync(SMALL, input);
  const cases = [
    [[], /give exactly one PGN file/],
    [[SMALL, '--time', '5', '--depth', '3'], /--time and --depth exclude each other/],
    [[SMALL, '--nodes', '0'], /--nodes must be between 1/],
    [[SMALL, '--depth', 'deep'], /--depth needs a whole number/],
    [[SMALL, '--threads', '0'], /--threads must be between 1 and 256/],
    [[SMALL, '--shard', '3/2'], /K must be between 1 and N/],
    [[SMALL, '--shard', 'half'], /--shard needs K\/N/],
    [[SMALL, '--colour', 'blue'], /unknown option --colour/],
    [[path.join(dir, 'missing.pgn')], /cannot read .*missing\.pgn/],
    [[dir], /it is a folder/],
    [[empty], /holds no PGN game/],
    [[input, '--out', input], /is the input file/],
    [['--merge', input], /--merge needs --out/],
    [['--merge', input, '--out', path.join(dir, 'm.pgn'), '--depth', '3'], /--depth has no use with --merge/],
    [['--merge', input, '--out', path.join(dir, 'm.pgn')], /not a part written by annotate --shard/],
  ];
  for (const [args, message] of cases) {
    const run = annotate(args);
    assert.equal(run.status, 2, `${args.join(' ')}: ${run.stderr}`);
    assert.match(run.stderr, message, args.join(' '));
  }
  assert.equal(fs.readFileSync(input, 'utf8'), fs.readFileSync(SMALL, 'utf8'));
  const noEngine = annotate([SMALL, '--engine', '/nonexistent/engine', '--out', path.join(dir, 'x.pgn')]);
  assert.equal(noEngine.status, 1);
  assert.match(noEngine.stderr, /does not start as a UCI engine/);
});

test('Ctrl-C: the finished games are written and summed up, the run says it was interrupted', async () => {
  const dir = tempDir('annotate-int-');
  const input = path.join(dir, 'two.pgn');
  // A one-move game, then a long one searched at a large node count: the break lands in the second.
  fs.writeFileSync(input, '[White "Quick"]\n[Black "Q"]\n\n1. e4 *\n\n[White "Long"]\n[Black "L"]\n\n'
    + '1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 6. Nf3 h6 *\n');
  const out = path.join(dir, 'out.pgn');
  const child = spawn(process.execPath, [path.join(TOOL, 'annotate.js'), input, '--engine', ENGINE, '--out', out,
    '--nodes', '3000000'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  await new Promise((resolve) => {
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      if (/^ {2}Black Q:/m.test(stdout)) resolve();
    });
    child.on('exit', resolve);
  });
  child.kill('SIGINT');
  assert.equal(await exited, 130, stdout);
  assert.match(stdout, /interrupted: 1 finished games written to .*out\.pgn/);
  const games = parsePgn(fs.readFileSync(out, 'utf8'), emptyHeaders);
  assert.deepEqual(games.map((g) => g.headers.get('White')), ['Quick']);
  assert.match(fs.readFileSync(out, 'utf8'), /1\. e4 \{ \[%eval -?\d+\.\d\d\] \} \*/);
});

test('tablebase scores: with the tables of ./varnek tbgen every position of a rook ending reads as a mate', () => {
  const dir = tempDir('annotate-tb-');
  const tbgen = path.join(path.dirname(path.dirname(ENGINE)), 'varnek_tbgen');
  const made = spawnSync(tbgen, ['--out', path.join(dir, 'tb'), '--men', '3'], { encoding: 'utf8', timeout: 120000 });
  assert.equal(made.status, 0, made.stderr);
  const input = path.join(dir, 'krk.pgn');
  fs.writeFileSync(input, '[FEN "8/8/8/4k3/8/8/8/R3K3 w - - 0 1"]\n\n1. Ra4 Kd5 2. Kd2 Kc5 3. Kc3 Kb5 *\n');
  const out = path.join(dir, 'out.pgn');
  const run = annotate([input, '--nodes', '2000', '--option', `TablebasePath=${path.join(dir, 'tb')}`, '--out', out]);
  assert.equal(run.status, 0, run.stderr);
  const evals = [...fs.readFileSync(out, 'utf8').matchAll(/\[%eval ([^\]]+)\]/g)].map((m) => m[1]);
  assert.equal(evals.length, 6);
  for (const ev of evals) assert.match(ev, /^#[1-9]\d*$/, evals.join(' '));
});

test('an engine that crashes or answers garbage fails only its games, each named; the run ends normally', () => {
  const fake = path.join(TOOL, '..', 'uci-runner', 'fixtures', 'fake-engine.js');
  const dir = tempDir('annotate-fake-');
  for (const [mode, reason] of [['crash', /engine exited with code 3/], ['garbage', /no score for the position after 0 half-moves/]]) {
    const run = annotate([SMALL, '--engine', `"${process.execPath}" "${fake}" ${mode}`, '--out', path.join(dir, `${mode}.pgn`)]);
    assert.equal(run.status, 0, run.stderr);
    for (const number of [1, 3, 4]) {
      assert.match(run.stdout, new RegExp(`^game ${number} \\(.*\\): skipped, the engine failed \\(.*\\); it is started again$`, 'm'));
    }
    assert.match(run.stdout, reason);
    assert.match(run.stdout, /0 games annotated, 5 skipped/);
    assert.equal(fs.readFileSync(path.join(dir, `${mode}.pgn`), 'utf8'), '');
  }
});
