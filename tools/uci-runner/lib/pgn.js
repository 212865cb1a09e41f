'use strict';
// PGN text of a finished game: the seven tag roster, the start position when it is not the
// standard one, the termination, the moves with the engines' comments, and the reason at the end.
const { START_FEN } = require('./rules');

const LINE_WIDTH = 79;

// Quotes and backslashes in tag values become plain characters: not every reader takes escapes.
function cleanTag(value) {
  return String(value).replace(/"/g, "'").replace(/\\/g, '/');
}

function cleanComment(text) {
  return String(text).replace(/[{}]/g, '');
}

// tags: { Event, Site, Date, Round, White, Black, ... }; game: a result of playGame.
function gamePgn(tags, game) {
  const all = { ...tags, Result: game.result };
  if (game.startFen !== START_FEN) {
    all.SetUp = '1';
    all.FEN = game.startFen;
  }
  all.Termination = game.termination;
  const header = Object.entries(all).map(([key, value]) => `[${key} "${cleanTag(value)}"]`).join('\n');

  const [, side, , , , moveNumber] = game.startFen.split(' ');
  let number = Number(moveNumber) || 1;
  let white = side !== 'b';
  const tokens = [];
  // The reason joins the last move's comment: some readers take no two comments in a row.
  const last = game.sans.length - 1;
  game.sans.forEach((san, index) => {
    if (white) tokens.push(`${number}.`);
    else if (index === 0) tokens.push(`${number}...`);
    tokens.push(san);
    const comment = [game.comments[index], index === last ? game.reason : ''].filter(Boolean).join(', ');
    if (comment) tokens.push(`{${cleanComment(comment)}}`);
    if (!white) number += 1;
    white = !white;
  });
  if (last < 0) tokens.push(`{${cleanComment(game.reason)}}`);
  tokens.push(game.result);

  const lines = [];
  let line = '';
  for (const token of tokens) {
    if (line && line.length + 1 + token.length > LINE_WIDTH) {
      lines.push(line);
      line = token;
    } else {
      line = line ? `${line} ${token}` : token;
    }
  }
  if (line) lines.push(line);
  return `${header}\n\n${lines.join('\n')}\n\n`;
}

module.exports = { gamePgn };
