// Scores, expected scores and the verdict on a move.
//
// A score is what the engine says of a position from White's side: { cp } in centipawns or
// { mate } in moves (positive: White mates; 0 with `mated`: the side to move is checkmated).
// The expected score ("win%") of a centipawn score follows the logistic curve the big chess
// sites use: win% = 50 + 50 * (2 / (1 + exp(-0.00368208 * cp)) - 1); a mate is 100 or 0.
// A move's loss is the drop in the mover's win% from the position before it (the engine's
// best) to the position after it.

export const WIN_SLOPE = 0.00368208;
export const CP_CAP = 1000;            // centipawn losses count scores clipped to +-10 pawns
export const THRESHOLDS = [            // drop in the mover's win%, largest first
  { drop: 30, kind: 'blunder', nag: 4, glyph: '??', word: 'Blunder' },
  { drop: 20, kind: 'mistake', nag: 2, glyph: '?', word: 'Mistake' },
  { drop: 10, kind: 'inaccuracy', nag: 6, glyph: '?!', word: 'Inaccuracy' },
];
export const GLYPHS = { 1: '!', 2: '?', 3: '!!', 4: '??', 5: '!?', 6: '?!' };

// The engine's answer ({ cp } or { mate }, from the side to move) turned to White's side.
export function whiteScore(score, whiteToMove) {
  const sign = whiteToMove ? 1 : -1;
  if (score.mate !== undefined) return { mate: sign * score.mate };
  return { cp: sign * score.cp };
}

// The score of a position where the game is over: checkmate (the side to move lost) or a draw.
export function finalScore(checkmated, whiteToMove) {
  if (checkmated) return { mate: 0, mated: whiteToMove ? 'white' : 'black' };
  return { cp: 0 };
}

function mateWinner(score) {
  if (score.mate === 0) return score.mated === 'white' ? 'black' : 'white';
  return score.mate > 0 ? 'white' : 'black';
}

// White's expected score in percent.
export function whiteWinPercent(score) {
  if (score.mate !== undefined) return mateWinner(score) === 'white' ? 100 : 0;
  return 50 + 50 * (2 / (1 + Math.exp(-WIN_SLOPE * score.cp)) - 1);
}

// White's score in centipawns clipped to +-CP_CAP (a mate is the cap).
export function whiteCentipawns(score) {
  if (score.mate !== undefined) return mateWinner(score) === 'white' ? CP_CAP : -CP_CAP;
  return Math.max(-CP_CAP, Math.min(CP_CAP, score.cp));
}

// The [%eval] form: pawns with two decimals from White's side, or #N / #-N for a mate.
// A finished checkmate has none (null): the game's end says it.
export function evalText(score) {
  if (score.mate !== undefined) return score.mate === 0 ? null : `#${score.mate}`;
  return (score.cp / 100).toFixed(2).replace(/^-0\.00$/, '0.00');
}

// Reads an [%eval] value back into a score (for reports of annotated files).
export function parseEvalText(text) {
  const mate = /^#(-?\d+)$/.exec(text);
  if (mate) return { mate: Number(mate[1]) };
  const pawns = Number(text);
  return Number.isFinite(pawns) ? { cp: Math.round(pawns * 100) } : null;
}

// The verdict on one move: its loss in win% and centipawns, and the mark it earns (or null).
// before: the score of the position before the move (the engine's best there); after: the score
// after it; white: the mover is White; best: the move was the engine's own choice, which is
// never marked (a deeper look after it may still see less).
export function judgeMove(before, after, white, best = false) {
  const sign = white ? 1 : -1;
  const drop = Math.max(0, sign * (whiteWinPercent(before) - whiteWinPercent(after)));
  const cpLoss = Math.max(0, sign * (whiteCentipawns(before) - whiteCentipawns(after)));
  const mark = best ? null : THRESHOLDS.find((t) => drop >= t.drop) ?? null;
  return { drop, cpLoss, mark };
}
