// Analysing one game with a UCI engine: every position of its main line, from empty tables
// (ucinewgame), with the engine's score and main line; then the verdict on each move.
import { parseFen } from 'chessops/fen';
import { Chess, normalizeMove } from 'chessops/chess';
import { parseUci } from 'chessops/util';
import { makeSanAndPlay } from 'chessops/san';
import { whiteScore, finalScore, judgeMove } from './evaluation.js';
import { uciOf } from './games.js';

const LINE_PLIES = 12;   // the longest better line written as a variation

// The position after `ply` moves of the game (0: its start), for chessops.
export function positionAt(play, ply) {
  const fen = ply === 0 ? play.startFen : play.moves[ply - 1].fenAfter;
  return Chess.fromSetup(parseFen(fen).unwrap()).unwrap();
}

// The engine's coordinate moves from `pos` as [{ san, uci }], as far as they are legal, at most
// `limit` plies.
export function lineFrom(pos, pv, limit = LINE_PLIES) {
  const line = [];
  const board = pos.clone();
  for (const uci of pv.slice(0, limit)) {
    const parsed = parseUci(uci);
    if (!parsed) break;
    const move = normalizeMove(board, parsed);
    if (!board.isLegal(move)) break;
    line.push({ uci, san: makeSanAndPlay(board, move) });
  }
  return line;
}

// The one legal move of the position, or null when there are none or several.
export function onlyMove(pos) {
  let move = null;
  for (const [from, dests] of pos.allDests()) {
    for (const to of dests) {
      if (move) return null;
      move = { from, to };
    }
  }
  if (!move) return null;
  const piece = pos.board.get(move.from);
  const lastRank = pos.turn === 'white' ? 7 : 0;
  if (piece.role === 'pawn' && move.to >> 3 === lastRank) return null;   // four promotions
  return move;
}

// Searches every position of the game. go: the go command ("go nodes 300000"); limitMs: the
// deadline of one search; onPosition(): called after each. Answers per position (0..moves)
// { score (White's side), pv, depth, nodes }; throws the engine's EngineError.
export async function analyseGame(engine, play, go, limitMs, onPosition = () => {}) {
  await engine.newGame();
  const results = [];
  const uci = play.moves.map((m) => m.uci);
  for (let ply = 0; ply <= play.moves.length; ply += 1) {
    const whiteToMove = (ply % 2 === 0) === play.startWhite;
    if (ply === play.moves.length && play.finalPos.isEnd()) {
      results.push({ score: finalScore(play.finalPos.isCheckmate(), whiteToMove), pv: [], depth: 0, nodes: 0 });
    } else {
      const line = uci.slice(0, ply);
      const pos = positionAt(play, ply);
      // With a single legal move the engine answers at once with no score of worth: the position
      // after that move is searched instead, and its score is this one's.
      const forced = onlyMove(pos);
      let after = null;
      if (forced) {
        line.push(uciOf(pos, forced));
        after = pos.clone();
        after.play(forced);
      }
      let result;
      if (after?.isEnd()) {
        result = { score: finalScore(after.isCheckmate(), !whiteToMove), pv: [], depth: 0, nodes: 0 };
      } else {
        const answer = await engine.go(`position fen ${play.startFen}${line.length ? ` moves ${line.join(' ')}` : ''}`,
          go, limitMs);
        if (!answer.info.score) {
          throw Object.assign(new Error(`no score for the position after ${line.length} half-moves`), { kind: 'answer' });
        }
        const pv = answer.info.pv?.length ? answer.info.pv : [answer.move];
        result = { score: whiteScore(answer.info.score, forced ? !whiteToMove : whiteToMove), pv,
          depth: answer.info.depth ?? 0, nodes: answer.info.nodes ?? 0 };
      }
      if (forced) result.pv = [line[line.length - 1], ...result.pv];
      results.push(result);
    }
    onPosition();
  }
  return results;
}

// The verdicts on the game's moves from the analysis: [{ drop, cpLoss, mark, best, refutation }]
// with the engine's better line (SAN) and its reply to the move played.
export function judgeGame(play, results) {
  return play.moves.map((move, index) => {
    const before = results[index];
    const after = results[index + 1];
    const bestMove = before.pv[0] === move.uci;
    const verdict = judgeMove(before.score, after.score, move.white, bestMove);
    if (!verdict.mark) return verdict;
    const better = lineFrom(positionAt(play, index), before.pv);
    const refutation = lineFrom(positionAt(play, index + 1), after.pv, 1)[0] ?? null;
    return { ...verdict, better, refutation };
  });
}
