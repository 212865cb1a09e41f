// Scores, the expected-score curve, the verdict on a move and the [%eval] form.
import test from 'node:test';
import assert from 'node:assert/strict';
import { whiteScore, finalScore, whiteWinPercent, whiteCentipawns, evalText, parseEvalText, judgeMove }
  from '../lib/evaluation.js';

test('the engine score turns to White\'s side; a finished game scores as mate 0 or a draw', () => {
  assert.deepEqual(whiteScore({ cp: 35 }, true), { cp: 35 });
  assert.deepEqual(whiteScore({ cp: 35 }, false), { cp: -35 });
  assert.deepEqual(whiteScore({ mate: 3 }, false), { mate: -3 });
  assert.deepEqual(whiteScore({ mate: -2 }, true), { mate: -2 });
  assert.deepEqual(finalScore(true, true), { mate: 0, mated: 'white' });
  assert.deepEqual(finalScore(false, false), { cp: 0 });
});

test('expected score: the logistic curve, symmetric, mates at the ends', () => {
  // 50 + 50 * (2 / (1 + exp(-0.00368208 cp)) - 1), worked out by hand.
  const cases = [[0, 50], [100, 59.10], [-100, 40.90], [300, 75.12], [1000, 97.55]];
  for (const [cp, want] of cases) assert.ok(Math.abs(whiteWinPercent({ cp }) - want) < 0.01, `${cp}: ${whiteWinPercent({ cp })}`);
  for (const cp of [17, 250, 999]) assert.ok(Math.abs(whiteWinPercent({ cp }) + whiteWinPercent({ cp: -cp }) - 100) < 1e-9);
  assert.equal(whiteWinPercent({ mate: 4 }), 100);
  assert.equal(whiteWinPercent({ mate: -1 }), 0);
  assert.equal(whiteWinPercent({ mate: 0, mated: 'black' }), 100);
  assert.equal(whiteWinPercent({ mate: 0, mated: 'white' }), 0);
  assert.deepEqual([whiteCentipawns({ cp: 4321 }), whiteCentipawns({ mate: -7 }), whiteCentipawns({ cp: -80 })], [1000, -1000, -80]);
});

test('the verdict: thresholds 10/20/30 on the mover\'s drop, either colour, the engine\'s own move never marked', () => {
  // before, after (White's side), mover is White, move was the engine's best -> mark, cp loss
  const cases = [
    [{ cp: 0 }, { cp: -40 }, true, false, null, 40],                // 50 -> 46.3: no mark
    [{ cp: 0 }, { cp: -120 }, true, false, 'inaccuracy', 120],      // drop 10.9
    [{ cp: 0 }, { cp: -240 }, true, false, 'mistake', 240],         // drop 20.7
    [{ cp: 0 }, { cp: -400 }, true, false, 'blunder', 400],         // drop 31.3
    [{ cp: 0 }, { cp: 400 }, false, false, 'blunder', 400],         // Black gives 4 pawns
    [{ cp: 0 }, { cp: 400 }, true, false, null, 0],                 // White gains: no loss
    [{ cp: 50 }, { mate: 1 }, false, false, 'blunder', 950],         // Black walks into mate in 1
    [{ mate: 3 }, { cp: 900 }, true, false, null, 100],             // a mate missed, still winning
    [{ mate: 2 }, { cp: 0 }, true, false, 'blunder', 1000],         // a mate thrown away to a draw
    [{ cp: 0 }, { cp: -400 }, true, true, null, 400],               // the engine's own choice
    [{ cp: 700 }, { cp: 500 }, true, false, null, 200],             // still winning: small drop
  ];
  for (const [before, after, white, best, mark, cpLoss] of cases) {
    const verdict = judgeMove(before, after, white, best);
    assert.equal(verdict.mark?.kind ?? null, mark, JSON.stringify({ before, after, white, best }));
    assert.equal(verdict.cpLoss, cpLoss, JSON.stringify({ before, after, white }));
  }
});

test('[%eval] text: pawns from White\'s side with two decimals, #N for mates, none for a finished mate', () => {
  const cases = [[{ cp: 35 }, '0.35'], [{ cp: -7 }, '-0.07'], [{ cp: 0 }, '0.00'], [{ cp: 1234 }, '12.34'],
    [{ mate: 3 }, '#3'], [{ mate: -3 }, '#-3'], [{ mate: 0, mated: 'white' }, null]];
  for (const [score, text] of cases) {
    assert.equal(evalText(score), text);
    if (text) assert.deepEqual(parseEvalText(text), score.mate !== undefined ? score : { cp: score.cp });
  }
});
