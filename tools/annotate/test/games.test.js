// Reading collections: numbering, the games refused and why, the engine's move form, shards.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { readGames } from '../lib/games.js';
import { onlyMove, positionAt, lineFrom } from '../lib/analyse.js';
import { parseShard, inShard, mergeShards, shardHeader, gameMarker, skippedMarker, shardFooter } from '../lib/shards.js';
import { FIXTURES, tempDir } from '../fixtures/helpers.js';

test('a collection: games numbered in file order, broken ones named with the reason, the rest replayed', () => {
  const { entries, total } = readGames(fs.readFileSync(path.join(FIXTURES, 'small.pgn'), 'utf8'));
  assert.equal(total, 5);
  assert.deepEqual(entries.map((e) => [e.number, e.error ?? 'ok']), [
    [1, 'ok'],
    [2, 'move 2. Ke3 is not legal'],
    [3, 'ok'],
    [4, 'ok'],
    [5, 'its set-up cannot be read (FEN "this is not a position": ERR_TURN)'],
  ]);
  assert.equal(entries[1].description, 'game 2 (Cole, Cy - Dorn, Di, Club night, Lyon, 2024.03.02, round 2)');
  const fenGame = entries[2].play;
  assert.equal(fenGame.startWhite, false);
  assert.deepEqual(fenGame.moves.map((m) => `${m.number}${m.white ? 'w' : 'b'} ${m.san} ${m.uci}`),
    ['30b Ra1 a2a1', '31w Rxa1 d1a1', '31b h6 h7h6', '32w Ra8+ a1a8', '32b Kh7 g8h7']);
  assert.deepEqual(entries[3].play.moves.slice(6).map((m) => m.uci), ['e1g1', 'e8g8']);
});

test('games refused: another variant, moves after the end, nothing at all; what follows still reads', () => {
  const text = [
    '[Variant "Atomic"]\n\n1. e4 *',
    '[White "A"]\n\n1. f3 e5 2. g4 Qh4# 3. a3 *',
    'just words',
    '[White "Z"]\n\n1. e4 e5 *',
  ].join('\n\n');
  const { entries } = readGames(text);
  assert.deepEqual(entries.map((e) => e.error ?? 'ok'), [
    'variant "Atomic" is not standard chess', 'move 3. a3 is not legal', 'it holds neither tags nor moves', 'ok']);
});

test('moves for the engine: castling as the king\'s step, promotions with their piece; single replies found', () => {
  const { entries } = readGames([
    '[FEN "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"]\n\n1. O-O-O O-O *',
    '[FEN "8/P6k/8/8/8/8/8/K7 w - - 0 1"]\n\n1. a8=N *',
    '[FEN "7k/8/8/8/8/8/1r6/K7 w - - 0 1"]\n\n1. Kb1 *',
  ].join('\n\n'));
  assert.deepEqual(entries[0].play.moves.map((m) => m.uci), ['e1c1', 'e8g8']);
  assert.deepEqual(entries[1].play.moves.map((m) => m.uci), ['a7a8n']);
  assert.match(entries[2].error, /move 1\. Kb1 is not legal/);
  const forced = readGames('[FEN "7k/8/8/8/8/8/1r6/K7 w - - 0 1"]\n\n*').entries[0].play;
  assert.deepEqual(onlyMove(positionAt(forced, 0)), { from: 0, to: 9 });   // Kxb2, a1 = 0, b2 = 9
  const start = readGames('1. e4 *').entries[0].play;
  assert.equal(onlyMove(positionAt(start, 0)), null);
  const promotion = readGames('[FEN "k7/2P5/K7/8/8/8/8/8 w - - 0 1"]\n\n*').entries[0].play;
  assert.equal(onlyMove(positionAt(promotion, 0)), null, 'a lone pawn push to the last rank is four moves');
  // The engine's line in SAN, cut at its first illegal move.
  assert.deepEqual(lineFrom(positionAt(start, 0), ['e2e4', 'e7e5', 'e1g1', 'g1f3']).map((m) => m.san), ['e4', 'e5']);
});

test('shards: K/N read and checked; game G belongs to shard ((G - 1) mod N) + 1', () => {
  assert.deepEqual(parseShard('2/3'), { index: 2, count: 3 });
  for (const bad of ['0/2', '3/2', '1/0', 'two/3', '1-2', '']) assert.throws(() => parseShard(bad), /--shard/);
  const shard = parseShard('2/3');
  assert.deepEqual([1, 2, 3, 4, 5, 6, 7, 8].filter((g) => inShard(shard, g)), [2, 5, 8]);
});

test('merge: games back in their order; a missing, doubled, unfinished or foreign part is refused', () => {
  const dir = tempDir('merge-');
  const write = (name, text) => { fs.writeFileSync(path.join(dir, name), text); return path.join(dir, name); };
  const g = (n) => `[Round "${n}"]\n\n1. e4 *\n\n`;
  const one = write('1.pgn', shardHeader({ index: 1, count: 2 }, 4) + gameMarker(1) + g(1) + skippedMarker(3) + shardFooter());
  const two = write('2.pgn', shardHeader({ index: 2, count: 2 }, 4) + gameMarker(2) + g(2) + gameMarker(4) + g(4) + shardFooter());
  assert.equal(mergeShards([two, one]).text, g(1) + g(2) + g(4));
  const cases = [
    [[one], /shards missing: 2\/2/],
    [[one, one, two], /shard 1\/2 is given twice/],
    [[one, write('cut.pgn', shardHeader({ index: 2, count: 2 }, 4) + gameMarker(2) + g(2))], /is not complete/],
    [[one, write('other.pgn', shardHeader({ index: 2, count: 3 }, 4) + shardFooter())], /split into 2 of 4 games/],
    [[one, write('lost.pgn', shardHeader({ index: 2, count: 2 }, 4) + gameMarker(2) + g(2) + shardFooter())], /game 4 is in none/],
    [[one, write('stray.pgn', shardHeader({ index: 2, count: 2 }, 4) + gameMarker(3) + g(3) + shardFooter())], /does not belong/],
    [[one, write('plain.pgn', g(2))], /not a part written by annotate --shard/],
    [[], /needs the part files/],
  ];
  for (const [files, message] of cases) assert.throws(() => mergeShards(files), message, files.join(' '));
});
