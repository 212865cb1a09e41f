// Reading a PGN collection: games numbered in file order, each checked move by move against the
// rules (chessops), with the positions to analyse; a game that cannot be read says why.
import { PgnParser, emptyHeaders, startingPosition } from 'chessops/pgn';
import { parseSan, makeSanAndPlay } from 'chessops/san';
import { makeFen } from 'chessops/fen';
import { makeSquare, kingCastlesTo, roleToChar } from 'chessops/util';

// The largest game the parser takes (its own measure of moves, comments and variations); a
// bigger one is refused rather than read into memory.
const GAME_BUDGET = 1000000;

// The coordinate form an engine reads: castling as the king's two-square step (chessops plays it
// as the king taking its own rook).
export function uciOf(pos, move) {
  const piece = pos.board.get(move.from);
  const target = pos.board.get(move.to);
  let to = move.to;
  if (piece?.role === 'king' && target?.role === 'rook' && target.color === piece.color) {
    to = kingCastlesTo(piece.color, move.to > move.from ? 'h' : 'a');
  }
  return `${makeSquare(move.from)}${makeSquare(to)}${move.promotion ? roleToChar(move.promotion) : ''}`;
}

// "game 3 (Carlsen - Caruana, Tata Steel 2024, 2024.01.20, round 5)": how a game is named in messages.
export function describeGame(number, headers) {
  const tag = (name) => {
    const value = headers.get(name);
    return value && !/^\?+(\.\?+)*$/.test(value) && value !== '?' ? value : null;
  };
  const parts = [`${tag('White') ?? '?'} - ${tag('Black') ?? '?'}`];
  for (const name of ['Event', 'Site', 'Date']) if (tag(name)) parts.push(tag(name));
  if (tag('Round')) parts.push(`round ${tag('Round')}`);
  return `game ${number} (${parts.join(', ')})`;
}

// Plays the game's main line. Answers { startFen, moves: [{ san, uci, white, number }], finalPos }
// or { error } naming the first move that is not legal or the set-up that cannot be read.
export function replayGame(game) {
  const variant = game.headers.get('Variant');
  if (variant && !/^(standard|chess|normal|from position)$/i.test(variant.trim())) {
    return { error: `variant "${variant}" is not standard chess` };
  }
  if (game.headers.size === 0 && game.moves.children.length === 0) return { error: 'it holds neither tags nor moves' };
  const start = startingPosition(game.headers);
  if (start.isErr) {
    return { error: `its set-up cannot be read (FEN "${game.headers.get('FEN') ?? ''}": ${start.error.message})` };
  }
  const pos = start.value;
  const startWhite = pos.turn === 'white';
  const startFen = makeFen(pos.toSetup());
  const moves = [];
  for (const node of game.moves.mainline()) {
    const number = pos.fullmoves;
    const white = pos.turn === 'white';
    const label = `${number}${white ? '.' : '...'} ${node.san}`;
    const move = parseSan(pos, node.san);
    if (!move) return { error: `move ${label} is not legal` };
    const uci = uciOf(pos, move);
    const san = makeSanAndPlay(pos, move);
    moves.push({ san, uci, white, number, fenAfter: makeFen(pos.toSetup()) });
  }
  return { startFen, startWhite, moves, finalPos: pos };
}

// Splits PGN text into numbered games. select(number) tells which games to keep (the rest are
// counted, not replayed). Answers [{ number, game, description, error? , line? }].
export function readGames(text, select = () => true) {
  const entries = [];
  let number = 0;
  const parser = new PgnParser((game, err) => {
    number += 1;
    if (!select(number)) return;
    const description = describeGame(number, game.headers);
    if (err) {
      entries.push({ number, game, description, error: `it cannot be read (${err.message})` });
      return;
    }
    const play = replayGame(game);
    if (play.error) entries.push({ number, game, description, error: play.error });
    else entries.push({ number, game, description, play });
  }, emptyHeaders, GAME_BUDGET);
  parser.parse(text);
  return { entries, total: number };
}
