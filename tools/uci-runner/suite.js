#!/usr/bin/env node
'use strict';
// ./varnek suite FILE.epd: searches every position of an EPD test suite with varnek-uci (or
// --engine) for a fixed time or depth and checks the move against its bm / am operations.
const { UciEngine, EngineError } = require('./lib/uci-engine');
const { readEpd, solves } = require('./lib/epd');
const { Chess } = require('./lib/rules');
const { parseArgs, integerOption } = require('./lib/args');

const DEFAULT_TIME_MS = 1000;
const TIME_GRACE_MS = 5000;         // a fixed-time search answering this much later is hung
const DEPTH_LIMIT_MS = 300000;      // a fixed-depth search's deadline unless --limit says otherwise

const USAGE = `usage: ./varnek suite FILE.epd [--time MS | --depth D] [options]
  --time MS             search each position MS milliseconds (default ${DEFAULT_TIME_MS})
  --depth D             search each position to depth D instead
  --engine CMD          the engine (default: varnek-uci of the release build)
  --option "N=V"        a UCI option for the engine (repeatable)
  --first N             only the first N positions
  --limit MS            the deadline of one search before the engine counts as hung
                        (default: the time plus ${TIME_GRACE_MS / 1000} s; ${DEPTH_LIMIT_MS / 1000} s with --depth)`;

function fail(message) {
  process.stderr.write(`varnek suite: ${message}\n${USAGE}\n`);
  process.exit(2);
}

function readSettings(argv) {
  const { options, positionals } = parseArgs(argv, {
    time: { kind: 'value' }, depth: { kind: 'value' }, engine: { kind: 'value' },
    option: { kind: 'list' }, first: { kind: 'value' }, limit: { kind: 'value' }, help: { kind: 'flag' },
  });
  if (options.help) {
    process.stdout.write(`${USAGE}\n`);
    process.exit(0);
  }
  if (positionals.length !== 1) throw new Error('give exactly one EPD file');
  if (options.time !== undefined && options.depth !== undefined) throw new Error('--time and --depth exclude each other');
  const engine = options.engine ?? process.env.VARNEK_UCI;
  if (!engine) throw new Error('no engine: pass --engine CMD (./varnek suite sets varnek-uci)');
  const depth = options.depth !== undefined ? integerOption(options.depth, 'depth', 1, 200) : null;
  const timeMs = depth === null ? integerOption(options.time ?? DEFAULT_TIME_MS, 'time', 1, 3600000) : null;
  const limitMs = options.limit !== undefined ? integerOption(options.limit, 'limit', 1, 86400000)
    : depth === null ? timeMs + TIME_GRACE_MS : DEPTH_LIMIT_MS;
  return {
    file: positionals[0], engine, options: options.option ?? [], depth, timeMs, limitMs,
    first: options.first !== undefined ? integerOption(options.first, 'first', 1, 1e9) : Infinity,
  };
}

// The SAN of a coordinate move in the record's position, or null when it is not legal there.
function sanOf(fen, lan) {
  const chess = new Chess(fen);
  const move = chess.moves({ verbose: true }).find((m) => m.lan === lan);
  return move ? move.san : null;
}

async function main() {
  let settings;
  let suite;
  try {
    settings = readSettings(process.argv.slice(2));
    suite = readEpd(settings.file);
  } catch (err) {
    fail(err.message);
  }
  const records = suite.records.slice(0, settings.first);
  for (const error of suite.errors) console.log(`line ${error.line}: skipped, ${error.message}`);

  const engine = new UciEngine(settings.engine, { options: settings.options });
  try {
    await engine.start();
  } catch (err) {
    engine.kill();
    process.stderr.write(`varnek suite: ${settings.engine} does not start as a UCI engine: ${err.message}\n`);
    process.exit(1);
  }
  const limitText = settings.depth === null ? `${settings.timeMs} ms` : `depth ${settings.depth}`;
  console.log(`${engine.name}: ${records.length} positions of ${settings.file} at ${limitText} each`);

  const go = settings.depth === null ? `go movetime ${settings.timeMs}` : `go depth ${settings.depth}`;
  const width = String(records.length).length;
  const failures = [];
  let solved = 0;
  for (let index = 0; index < records.length; index += 1) {
    const record = records[index];
    const expected = [
      record.bm.length ? `bm ${record.bm.map((m) => m.san).join(' ')}` : '',
      record.am.length ? `am ${record.am.map((m) => m.san).join(' ')}` : '',
    ].filter(Boolean).join(' ');
    let verdict;
    let played;
    try {
      await engine.newGame();
      const answer = await engine.go(`position fen ${record.fen}`, go, settings.limitMs);
      const san = sanOf(record.fen, answer.move);
      played = san ? `${san} (${answer.move})` : `illegal "${answer.move}"`;
      verdict = san && solves(record, answer.move) ? 'ok' : 'FAIL';
    } catch (err) {
      if (!(err instanceof EngineError)) throw err;
      if (err.kind === 'timeout') await engine.abandonSearch();
      else engine.kill();
      played = err.kind === 'timeout' ? `no answer (${err.message})` : `engine crashed (${err.message})`;
      verdict = 'FAIL';
    }
    if (verdict === 'ok') solved += 1;
    else failures.push(record.id || `line ${record.line}`);
    console.log(`${String(index + 1).padStart(width)}/${records.length} ${(record.id || `line ${record.line}`).padEnd(10)} `
      + `${expected.padEnd(24)} played ${played.padEnd(16)} ${verdict.padEnd(4)} | solved ${solved}/${index + 1}`);
  }
  await engine.quit();
  console.log('');
  console.log(`Solved ${solved} of ${records.length} (${limitText} per position)`);
  if (failures.length) console.log(`Not solved: ${failures.join(' ')}`);
}

main().catch((err) => {
  process.stderr.write(`varnek suite: ${err.stack ?? err}\n`);
  process.exit(1);
});
