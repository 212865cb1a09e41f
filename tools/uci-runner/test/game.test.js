'use strict';
// Whole games between scripted fake engines: every way a game can end, and engines that crash,
// hang, stay mute, babble or play illegal moves.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { Chess } = require('chess.js');
const { UciEngine } = require('../lib/uci-engine');
const { playGame } = require('../lib/game');
const { gamePgn } = require('../lib/pgn');

const FAKE = path.join(__dirname, '..', 'fixtures', 'fake-engine.js');
const fake = (...args) => new UciEngine(`"${process.execPath}" "${FAKE}" ${args.join(' ')}`,
  { handshakeTimeoutMs: 5000 });
const GENEROUS = { baseMs: 60000, incMs: 0, maxPlies: 400 };

async function play(white, black, settings = {}) {
  try {
    return await playGame({ white, black, ...GENEROUS, ...settings });
  } finally {
    white.kill();
    black.kill();
  }
}

test("fool's mate is a win for Black by mate", async () => {
  const game = await play(fake('script', 'f2f3,g2g4'), fake('script', 'e7e5,d8h4'));
  assert.equal(game.result, '0-1');
  assert.equal(game.reason, 'White is mated');
  assert.equal(game.termination, 'normal');
  assert.deepEqual(game.sans, ['f3', 'e5', 'g4', 'Qh4#']);
  assert.equal(game.fault, null);
});

test('stalemate, insufficient material, repetition and fifty moves are draws', async () => {
  let game = await play(fake('script', 'f1f7'), fake('first'), { startFen: '7k/8/6K1/8/8/8/8/5Q2 w - - 0 1' });
  assert.equal(game.result, '1/2-1/2');
  assert.equal(game.reason, 'stalemate');

  game = await play(fake('script', 'e1d2'), fake('first'), { startFen: '4k3/8/8/8/8/8/3n4/4K3 w - - 0 1' });
  assert.equal(game.reason, 'insufficient material');
  assert.equal(game.result, '1/2-1/2');

  game = await play(fake('script', 'g1f3,f3g1,g1f3,f3g1'), fake('script', 'g8f6,f6g8,g8f6,f6g8'));
  assert.equal(game.reason, 'threefold repetition');
  assert.equal(game.sans.length, 8);

  game = await play(fake('script', 'a1a2'), fake('first'), { startFen: '4k3/8/8/8/8/8/8/R3K3 w - - 99 80' });
  assert.equal(game.reason, 'fifty-move rule');
  assert.equal(game.sans.length, 1);
});

test('mate on the hundredth half-move wins: mate comes before the fifty-move rule', async () => {
  const game = await play(fake('script', 'a1a8'), fake('first'), { startFen: '6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80' });
  assert.equal(game.result, '1-0');
  assert.equal(game.reason, 'Black is mated');
});

test('the opening moves are played first and the move cap ends long games as a draw', async () => {
  const game = await play(fake('first'), fake('first'), { openingMoves: ['e2e4', 'e7e5'], maxPlies: 7 });
  assert.equal(game.result, '1/2-1/2');
  assert.equal(game.termination, 'adjudication');
  assert.match(game.reason, /move cap of 7 plies/);
  assert.deepEqual(game.sans.slice(0, 2), ['e4', 'e5']);
  assert.equal(game.sans.length, 7);
  assert.deepEqual(game.comments.slice(0, 2), ['book', 'book']);
  for (const side of ['w', 'b']) {
    assert.ok(game.lowestLeft[side] <= GENEROUS.baseMs && game.lowestLeft[side] > 0, `${game.lowestLeft[side]}`);
    // Without increment the clock at the end is below the base and at most the least seen after a move.
    assert.ok(game.clockLeft[side] < GENEROUS.baseMs && game.clockLeft[side] <= game.lowestLeft[side] + 1e-9,
      `${game.clockLeft[side]}`);
  }
});

test('an illegal move, a promotion without its letter and a garbage answer lose', async () => {
  let game = await play(fake('illegal'), fake('first'));
  assert.equal(game.result, '0-1');
  assert.equal(game.fault, 'illegal move');
  assert.equal(game.faultBy, 'w');
  assert.match(game.reason, /White played an illegal move: "e2e5"/);

  game = await play(fake('first'), fake('script', 'e2e1'), { startFen: '4k3/8/8/8/8/8/4p3/K7 b - - 0 1' });
  assert.equal(game.result, '1-0');
  assert.equal(game.fault, 'illegal move');

  game = await play(fake('first'), fake('garbage'));
  assert.equal(game.result, '1-0');
  assert.equal(game.fault, 'illegal move');
  assert.equal(game.faultBy, 'b');
  assert.equal(game.sans.length, 1);
});

test('a crash loses the game and the engine is started again for the next one', async () => {
  const crasher = fake('crash');
  const other = fake('first');
  for (let round = 0; round < 2; round += 1) {
    const game = await playGame({ white: other, black: crasher, ...GENEROUS });
    assert.equal(game.result, '1-0');
    assert.equal(game.fault, 'crash');
    assert.match(game.reason, /Black engine crashed .*exited with code 3/);
  }
  crasher.kill();
  other.kill();
});

test('a hung engine loses on time and is killed; against a bare king it is a draw', async () => {
  const hung = fake('hang');
  let game = await play(hung, fake('first'), { baseMs: 200 });
  assert.equal(game.result, '0-1');
  assert.equal(game.fault, 'time loss');
  assert.equal(game.termination, 'time forfeit');
  assert.equal(hung.alive, false);

  game = await play(fake('hang'), fake('first'), { baseMs: 200, startFen: '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1' });
  assert.equal(game.result, '1/2-1/2');
  assert.match(game.reason, /White lost on time .* but Black cannot mate/);
});

test('an engine that never finishes the handshake loses without hanging the runner', async () => {
  const mute = new UciEngine(`"${process.execPath}" "${FAKE}" mute`, { handshakeTimeoutMs: 300 });
  const game = await play(fake('first'), mute);
  assert.equal(game.result, '1-0');
  assert.equal(game.fault, 'no answer');
  assert.equal(game.sans.length, 0);
  const missing = new UciEngine('/nonexistent/engine');
  const lost = await play(missing, fake('first'));
  assert.equal(lost.result, '0-1');
  assert.equal(lost.fault, 'crash');
});

test('the PGN of a game reads back with chess.js to the same moves and result', async () => {
  const game = await play(fake('script', 'f2f3,g2g4'), fake('script', 'e7e5,d8h4'));
  const text = gamePgn({ Event: 'test', Site: 'here', Date: '2024.01.01', Round: '1', White: 'Engine "A"', Black: 'b' }, game);
  const chess = new Chess();
  chess.loadPgn(text);
  assert.deepEqual(chess.history(), game.sans);
  assert.equal(chess.getHeaders().Result, '0-1');
  assert.equal(chess.getHeaders().White, "Engine 'A'");
  assert.ok(chess.isCheckmate());

  const fromFen = await play(fake('first'), fake('script', 'e2e1q'), { startFen: '4k3/8/8/8/8/8/4p3/K7 b - - 0 1', maxPlies: 3 });
  const again = new Chess();
  again.loadPgn(gamePgn({ Event: 'e' }, fromFen));
  assert.deepEqual(again.history(), fromFen.sans);
  assert.equal(again.getHeaders().FEN, '4k3/8/8/8/8/8/4p3/K7 b - - 0 1');
});
