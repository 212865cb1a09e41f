'use strict';
// Opening lines for matches: one per line, moves in SAN or coordinates from the start position,
// move numbers allowed ("1. e4 c5 2. Nf3"); or a FEN, then ";" and moves from it.
// Blank lines and lines starting with "#" are skipped.
const fs = require('node:fs');
const { Chess, START_FEN, playAny } = require('./rules');

const FEN_FIELDS = 6;

// Reads one line into { startFen, moves (coordinates), text }; throws with the reason.
function parseOpening(text) {
  let startFen = START_FEN;
  let movesText = text;
  if (text.includes('/')) {
    const [fenPart, rest = ''] = text.split(';');
    const fields = fenPart.trim().split(/\s+/);
    while (fields.length < FEN_FIELDS) fields.push(fields.length === 4 ? '0' : fields.length === 5 ? '1' : '-');
    startFen = fields.join(' ');
    movesText = rest;
  }
  let chess;
  try {
    chess = new Chess(startFen);
  } catch (err) {
    throw new Error(`bad FEN "${startFen}": ${err.message}`);
  }
  const moves = [];
  for (const token of movesText.trim().split(/\s+/)) {
    const word = token.replace(/^\d+\.(\.\.)?/, '');
    if (word === '' || /^(1-0|0-1|1\/2-1\/2|\*)$/.test(word)) continue;
    const move = playAny(chess, word);
    if (!move) throw new Error(`illegal move "${word}" after ${moves.length} plies`);
    moves.push(move.lan);
  }
  if (chess.isGameOver()) throw new Error('the line ends the game');
  return { startFen, moves, text: text.trim() };
}

// All openings of a file; an unreadable line is an error that names its line number.
function readOpenings(file) {
  const lines = fs.readFileSync(file, 'utf8').split(/\r?\n/);
  const openings = [];
  lines.forEach((line, index) => {
    const text = line.trim();
    if (text === '' || text.startsWith('#')) return;
    try {
      openings.push(parseOpening(text));
    } catch (err) {
      throw new Error(`${file}:${index + 1}: ${err.message}`);
    }
  });
  if (openings.length === 0) throw new Error(`${file}: no openings`);
  return openings;
}

module.exports = { parseOpening, readOpenings };
