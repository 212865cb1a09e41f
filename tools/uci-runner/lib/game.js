'use strict';
// One game between two UCI engines: the runner keeps both clocks, sends the position and the
// clocks before every move, checks each answer on chess.js and ends the game by the rules,
// by a fault of one engine (crash, silence, illegal move, time loss) or at the move cap.
const { EngineError } = require('./uci-engine');
const { Chess, START_FEN, playCoordinate, gameEnd, cannotMate } = require('./rules');

const COLOUR_NAME = { w: 'White', b: 'Black' };

// The result when colour loses by a fault.
function lossFor(colour) {
  return colour === 'w' ? '0-1' : '1-0';
}

// Plays one game. settings:
//   white, black    UciEngine objects (started or not; dead ones are restarted)
//   startFen        position before the opening moves (the start position by default)
//   openingMoves    coordinate moves played before the engines take over
//   baseMs, incMs   each side's time and increment
//   marginMs        time an engine may overrun its clock before it loses on time
//   maxPlies        the move cap: after this many plies (opening included) the game is drawn
// Returns { result, reason, termination, loser ('w', 'b' or null), fault (kind or null),
// faultBy ('w', 'b' or null), sans, comments, startFen, lowestLeft ({ w, b } in ms), clockLeft ({ w, b }:
// each side's clock at the end, in ms, increments included) }.
async function playGame(settings) {
  const { white, black, baseMs, incMs, marginMs = 0, maxPlies } = settings;
  const startFen = settings.startFen ?? START_FEN;
  const chess = new Chess(startFen);
  const lans = [];
  const sans = [];
  const comments = [];
  for (const text of settings.openingMoves ?? []) {
    const move = playCoordinate(chess, text);
    if (!move) throw new Error(`opening move ${text} is illegal`);
    lans.push(move.lan);
    sans.push(move.san);
    comments.push('book');
  }
  const engines = { w: white, b: black };
  const clock = { w: baseMs, b: baseMs };
  // The least time each side had left after a move (before its increment): how close it came.
  const lowestLeft = { w: Infinity, b: Infinity };
  const finish = (end) => ({ ...end, sans, comments, startFen, lowestLeft, clockLeft: { ...clock } });

  // A fault of the engine playing colour: the game is lost for it.
  const fault = (colour, fault, text, termination) => finish({
    result: lossFor(colour), reason: `${COLOUR_NAME[colour]} ${text}`,
    termination, loser: colour, fault, faultBy: colour,
  });

  // 1. Both engines ready for a new game; one that fails to start or answer loses.
  for (const colour of ['w', 'b']) {
    try {
      await engines[colour].newGame();
    } catch (err) {
      engines[colour].kill();
      return fault(colour, err.kind === 'exit' ? 'crash' : 'no answer',
        `failed to start the game (${err.message})`, 'abandoned');
    }
  }

  for (;;) {
    // 2. The rules first, then the cap that keeps every game bounded.
    const end = gameEnd(chess);
    if (end) {
      const loser = end.result === '1-0' ? 'b' : end.result === '0-1' ? 'w' : null;
      return finish({ ...end, termination: 'normal', loser, fault: null, faultBy: null });
    }
    if (lans.length >= maxPlies) {
      return finish({ result: '1/2-1/2', reason: `move cap of ${maxPlies} plies reached (adjudicated draw)`,
        termination: 'adjudication', loser: null, fault: null, faultBy: null });
    }

    // 3. Ask the side to move, with both clocks; the deadline is its clock plus the margin.
    const side = chess.turn();
    const engine = engines[side];
    const position = startFen === START_FEN
      ? `position startpos${lans.length ? ' moves ' + lans.join(' ') : ''}`
      : `position fen ${startFen}${lans.length ? ' moves ' + lans.join(' ') : ''}`;
    const go = `go wtime ${Math.max(0, Math.floor(clock.w))} btime ${Math.max(0, Math.floor(clock.b))}`
      + ` winc ${incMs} binc ${incMs}`;
    let answer;
    try {
      answer = await engine.go(position, go, clock[side] + marginMs + 1);
    } catch (err) {
      if (!(err instanceof EngineError)) throw err;
      if (err.kind === 'timeout') {
        await engine.abandonSearch();
        return timeLoss(chess, side, finish, fault, `no move within its ${Math.round(clock[side])} ms`);
      }
      engine.kill();
      return fault(side, 'crash', `engine crashed (${err.message})`, 'abandoned');
    }

    // 4. The clock: the time between "go" and "bestmove", then the increment.
    if (answer.elapsedMs > clock[side] + marginMs) {
      return timeLoss(chess, side, finish, fault,
        `used ${Math.round(answer.elapsedMs)} ms with ${Math.round(clock[side])} ms left`);
    }
    lowestLeft[side] = Math.min(lowestLeft[side], clock[side] - answer.elapsedMs);
    clock[side] += incMs - answer.elapsedMs;

    // 5. The move must be one legal move of the position, in coordinates.
    const move = playCoordinate(chess, answer.move);
    if (!move) {
      return fault(side, 'illegal move', `played an illegal move: "${answer.move}"`, 'rules infraction');
    }
    lans.push(move.lan);
    sans.push(move.san);
    comments.push(describeAnswer(answer));
  }
}

// A loss on time, unless the opponent has no material to mate with: then the game is drawn.
function timeLoss(chess, side, finish, fault, text) {
  const other = side === 'w' ? 'b' : 'w';
  if (cannotMate(chess, other)) {
    return finish({ result: '1/2-1/2', reason: `${COLOUR_NAME[side]} lost on time (${text}) but ${COLOUR_NAME[other]} cannot mate`,
      termination: 'time forfeit', loser: null, fault: 'time loss', faultBy: side });
  }
  return fault(side, 'time loss', `lost on time (${text})`, 'time forfeit');
}

// The PGN comment of an engine move: score in pawns from the mover's view, depth, time.
function describeAnswer({ info, elapsedMs }) {
  const parts = [];
  if (info.score && 'cp' in info.score) parts.push(`${info.score.cp >= 0 ? '+' : ''}${(info.score.cp / 100).toFixed(2)}`);
  if (info.score && 'mate' in info.score) parts.push(`${info.score.mate >= 0 ? '+' : '-'}M${Math.abs(info.score.mate)}`);
  if (info.depth !== undefined) parts.push(`${parts.length ? '/' : 'd'}${info.depth}`);
  const head = parts.join('');
  return `${head ? head + ' ' : ''}${(elapsedMs / 1000).toFixed(3)}s`;
}

module.exports = { playGame, describeAnswer };
