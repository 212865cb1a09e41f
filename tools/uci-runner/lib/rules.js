'use strict';
// The rules referee on chess.js: moves in coordinate (UCI) or SAN form and the ends of a game.
const { Chess } = require('chess.js');

const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const COORDINATE_MOVE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;

// Plays a move given as coordinates (e2e4, e7e8q) if it is exactly one legal move; returns the
// chess.js move or null. A promotion needs its letter and no other move may have one.
function playCoordinate(chess, text) {
  if (!COORDINATE_MOVE.test(text)) return null;
  const found = chess.moves({ verbose: true }).find((m) => m.lan === text);
  return found ? chess.move(found.lan) : null;
}

// Plays a move given in SAN (check and annotation marks allowed) or coordinates; null if illegal.
function playAny(chess, text) {
  const coordinate = playCoordinate(chess, text);
  if (coordinate) return coordinate;
  try {
    return chess.move(text.replace(/[!?]+$/, ''));
  } catch {
    return null;
  }
}

// The rule that ends the game in the current position, or null while it goes on.
// Returns { result, reason } with the result from White's view.
function gameEnd(chess) {
  const mover = chess.turn() === 'w' ? 'White' : 'Black';
  if (chess.isCheckmate()) {
    return { result: chess.turn() === 'w' ? '0-1' : '1-0', reason: `${mover} is mated` };
  }
  if (chess.isStalemate()) return { result: '1/2-1/2', reason: 'stalemate' };
  if (chess.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'insufficient material' };
  if (chess.isThreefoldRepetition()) return { result: '1/2-1/2', reason: 'threefold repetition' };
  if (chess.isDrawByFiftyMoves()) return { result: '1/2-1/2', reason: 'fifty-move rule' };
  return null;
}

// True when colour ('w' or 'b') has no material that could ever mate: a bare king or a king with
// one minor piece. A side that runs out of time against such material draws.
function cannotMate(chess, colour) {
  let minors = 0;
  for (const row of chess.board()) {
    for (const square of row) {
      if (!square || square.color !== colour || square.type === 'k') continue;
      if (square.type === 'n' || square.type === 'b') minors += 1;
      else return false;
    }
  }
  return minors <= 1;
}

module.exports = { Chess, START_FEN, COORDINATE_MOVE, playCoordinate, playAny, gameEnd, cannotMate };
