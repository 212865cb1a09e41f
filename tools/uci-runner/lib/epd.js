'use strict';
// EPD test-suite records: four FEN fields, then operations "opcode operand...;". The best
// moves (bm) and avoided moves (am) are SAN and are turned into coordinates with chess.js.
const fs = require('node:fs');
const { Chess, playAny } = require('./rules');

// Splits the operations, keeping quoted operands whole: 'bm Qg6 Qh5; id "WAC 1";'.
function parseOperations(text) {
  const operations = {};
  let rest = text.trim();
  while (rest.length > 0) {
    const opcode = /^(\S+)\s*/.exec(rest);
    rest = rest.slice(opcode[0].length);
    const operands = [];
    for (;;) {
      if (rest.startsWith(';')) { rest = rest.slice(1).trim(); break; }
      if (rest.length === 0) break;
      const quoted = /^"([^"]*)"\s*/.exec(rest);
      const plain = /^([^\s;]+)\s*/.exec(rest);
      const token = quoted ?? plain;
      operands.push(token[1]);
      rest = rest.slice(token[0].length);
    }
    operations[opcode[1].replace(/;$/, '')] = operands;
  }
  return operations;
}

// One EPD line into { fen, id, bm: [{ san, lan }], am: [...], text }; throws with the reason.
function parseEpdLine(text) {
  const fields = text.trim().split(/\s+/);
  if (fields.length < 4) throw new Error('fewer than four FEN fields');
  const head = fields.slice(0, 4);
  const operations = parseOperations(text.trim().replace(/^(\S+\s+){3}\S+\s*/, ''));
  const halfMoves = operations.hmvc?.[0] ?? '0';
  const fullMoves = operations.fmvn?.[0] ?? '1';
  const fen = `${head.join(' ')} ${halfMoves} ${fullMoves}`;
  let chess;
  try {
    chess = new Chess(fen);
  } catch (err) {
    throw new Error(`bad FEN "${fen}": ${err.message}`);
  }
  const convert = (list = []) => list.map((san) => {
    const move = playAny(chess, san);
    if (!move) throw new Error(`move "${san}" is not legal in ${fen}`);
    chess.undo();
    return { san, lan: move.lan };
  });
  const bm = convert(operations.bm);
  const am = convert(operations.am);
  if (bm.length === 0 && am.length === 0) throw new Error('no bm or am operation');
  return { fen, id: operations.id?.[0] ?? '', bm, am, text: text.trim() };
}

// Every record of a file: { records, errors: [{ line, message }] }; blank and "#" lines skipped.
function readEpd(file) {
  const records = [];
  const errors = [];
  fs.readFileSync(file, 'utf8').split(/\r?\n/).forEach((line, index) => {
    if (line.trim() === '' || line.trim().startsWith('#')) return;
    try {
      records.push({ ...parseEpdLine(line), line: index + 1 });
    } catch (err) {
      errors.push({ line: index + 1, message: err.message });
    }
  });
  return { records, errors };
}

// A played move solves a record when it is one of the best moves (if any) and none of the avoided.
function solves(record, lan) {
  if (record.bm.length > 0 && !record.bm.some((m) => m.lan === lan)) return false;
  return !record.am.some((m) => m.lan === lan);
}

module.exports = { parseOperations, parseEpdLine, readEpd, solves };
