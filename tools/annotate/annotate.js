#!/usr/bin/env node
// ./varnek annotate GAMES.pgn: analyses every position of every game with varnek-uci (or
// --engine), writes the games back with evaluations, marked mistakes and better lines, prints a
// summary per game and player, and with --report an HTML page to browse them.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { readGames } from './lib/games.js';
import { analyseGame, judgeGame } from './lib/analyse.js';
import { annotatedPgn } from './lib/writer.js';
import { gameTallies, gameSummary, addToPlayers, playersTable } from './lib/summary.js';
import { parseShard, inShard, shardHeader, gameMarker, skippedMarker, shardFooter, mergeShards } from './lib/shards.js';
import { Progress } from './lib/progress.js';

const require = createRequire(import.meta.url);
const { UciEngine, EngineError } = require('../uci-runner/lib/uci-engine.js');
const { parseArgs, integerOption } = require('../uci-runner/lib/args.js');

export const DEFAULT_NODES = 300000;
const TIME_GRACE_MS = 5000;          // a fixed-time search answering this much later is hung
const FIXED_LIMIT_MS = 600000;       // the deadline of a fixed-depth or fixed-node search

const USAGE = `usage: ./varnek annotate GAMES.pgn [--time MS | --depth D | --nodes N] [options]
       ./varnek annotate --merge PART.pgn... --out FILE.pgn
  --nodes N         search each position N nodes (default ${DEFAULT_NODES})
  --depth D         search each position to depth D instead
  --time MS         search each position MS milliseconds instead
  --threads N       search threads (default 1; more threads make runs differ)
  --hash MB         the engine's hash table (default: the engine's own)
  --out FILE        the annotated games (default: GAMES-annotated.pgn beside GAMES.pgn,
                    GAMES-annotated.part-K-of-N.pgn for a shard)
  --report DIR      also write DIR/index.html (board, evaluation graph, summary) and DIR/game-N.svg
  --shard K/N       annotate games K, K+N, K+2N, ... only, into a part file for --merge
  --merge PARTS...  join the parts of all N shards, in the original order, into --out
  --engine CMD      the engine (default: varnek-uci of the release build)
  --option "N=V"    a UCI option for the engine (repeatable), e.g. "TablebasePath=/data/tb"
  --quiet           no progress line`;

class UsageError extends Error {}

function readSettings(argv) {
  const { options, positionals } = parseArgs(argv, {
    time: { kind: 'value' }, depth: { kind: 'value' }, nodes: { kind: 'value' }, threads: { kind: 'value' },
    hash: { kind: 'value' }, out: { kind: 'value' }, report: { kind: 'value' }, shard: { kind: 'value' },
    merge: { kind: 'flag' }, engine: { kind: 'value' }, option: { kind: 'list' }, quiet: { kind: 'flag' },
    help: { kind: 'flag' },
  });
  if (options.help) return { help: true };
  if (options.merge) {
    if (!options.out) throw new UsageError('--merge needs --out FILE');
    for (const name of ['time', 'depth', 'nodes', 'threads', 'hash', 'report', 'shard', 'engine', 'option']) {
      if (options[name] !== undefined) throw new UsageError(`--${name} has no use with --merge`);
    }
    if (positionals.length === 0) throw new UsageError('--merge needs the part files');
    return { merge: true, parts: positionals, out: options.out };
  }
  if (positionals.length !== 1) throw new UsageError('give exactly one PGN file');
  const limits = ['time', 'depth', 'nodes'].filter((name) => options[name] !== undefined);
  if (limits.length > 1) throw new UsageError(`--${limits.join(' and --')} exclude each other`);
  const engine = options.engine ?? process.env.VARNEK_UCI;
  if (!engine) throw new UsageError('no engine: pass --engine CMD (./varnek annotate sets varnek-uci)');
  let go;
  let limitText;
  let limitMs;
  if (options.time !== undefined) {
    const ms = integerOption(options.time, 'time', 1, 3600000);
    [go, limitText, limitMs] = [`go movetime ${ms}`, `${ms} ms`, ms + TIME_GRACE_MS];
  } else if (options.depth !== undefined) {
    const depth = integerOption(options.depth, 'depth', 1, 100);
    [go, limitText, limitMs] = [`go depth ${depth}`, `depth ${depth}`, FIXED_LIMIT_MS];
  } else {
    const nodes = integerOption(options.nodes ?? DEFAULT_NODES, 'nodes', 1, 1e12);
    [go, limitText, limitMs] = [`go nodes ${nodes}`, `${nodes} nodes`, FIXED_LIMIT_MS];
  }
  const threads = integerOption(options.threads ?? 1, 'threads', 1, 256);
  const engineOptions = [`Threads=${threads}`];
  if (options.hash !== undefined) engineOptions.push(`Hash=${integerOption(options.hash, 'hash', 1, 65536)}`);
  engineOptions.push(...(options.option ?? []));
  const file = positionals[0];
  const shard = options.shard !== undefined ? parseShard(options.shard) : null;
  const part = shard ? `.part-${shard.index}-of-${shard.count}` : '';
  const out = options.out
    ?? path.join(path.dirname(file), `${path.basename(file).replace(/\.pgn$/i, '')}-annotated${part}.pgn`);
  return {
    file, out, report: options.report ?? null, shard,
    engine, engineOptions, go, limitText, limitMs, threads, quiet: Boolean(options.quiet),
  };
}

// Refuses an output that would overwrite the games read.
function checkOutput(input, out) {
  const real = (p) => { try { return fs.realpathSync(p); } catch { return path.resolve(p); } };
  if (real(input) === real(out)) throw new UsageError(`--out ${out} is the input file: choose another name`);
}

function merge(settings) {
  for (const part of settings.parts) checkOutput(part, settings.out);
  const joined = mergeShards(settings.parts);
  fs.writeFileSync(settings.out, joined.text);
  console.log(`merged ${settings.parts.length} parts: ${joined.games} games written to ${settings.out}`
    + (joined.skipped ? `, ${joined.skipped} skipped by their runs` : ''));
}

async function annotate(settings) {
  checkOutput(settings.file, settings.out);
  let text;
  try {
    text = fs.readFileSync(settings.file, 'utf8');
  } catch (err) {
    throw new UsageError(`cannot read ${settings.file}: ${err.code === 'EISDIR' ? 'it is a folder' : err.message}`);
  }
  const { shard } = settings;
  const { entries, total } = readGames(text, shard ? (n) => inShard(shard, n) : () => true);
  if (total === 0) throw new UsageError(`${settings.file} holds no PGN game`);

  const engine = new UciEngine(settings.engine, { options: settings.engineOptions, ownGroup: true });
  try {
    await engine.start();
  } catch (err) {
    engine.kill();
    process.stderr.write(`varnek annotate: ${settings.engine} does not start as a UCI engine: ${err.message}\n`);
    return 1;
  }
  const out = fs.openSync(settings.out, 'w');
  const write = (chunk) => fs.writeSync(out, chunk);
  if (shard) write(shardHeader(shard, total));

  const playable = entries.filter((e) => e.play);
  const positions = playable.reduce((n, e) => n + e.play.moves.length + 1, 0);
  const shardText = shard ? `, shard ${shard.index}/${shard.count}` : '';
  console.log(`${engine.name}: ${entries.length} of ${total} games of ${settings.file}${shardText}, `
    + `${positions} positions at ${settings.limitText} each, ${settings.threads} thread${settings.threads > 1 ? 's' : ''}`);

  let interrupted = false;
  process.on('SIGINT', () => {
    if (interrupted) return;
    interrupted = true;
    engine.kill();
  });
  process.on('SIGTERM', () => { interrupted = true; engine.kill(); });

  const progress = new Progress(positions, { quiet: settings.quiet });
  const players = new Map();
  const done = [];
  let skipped = 0;
  for (const entry of entries) {
    if (interrupted) break;
    if (entry.error) {
      console.log(`${entry.description}: skipped, ${entry.error}`);
      if (shard) write(skippedMarker(entry.number));
      skipped += 1;
      continue;
    }
    let results;
    try {
      results = await analyseGame(engine, entry.play, settings.go, settings.limitMs, () => progress.step());
    } catch (err) {
      if (interrupted) break;
      if (!(err instanceof EngineError) && err.kind !== 'answer') throw err;
      if (err.kind === 'timeout') await engine.abandonSearch();
      engine.kill();
      progress.clear();
      console.log(`${entry.description}: skipped, the engine failed (${err.message}); it is started again`);
      if (shard) write(skippedMarker(entry.number));
      progress.skip(entry.play.moves.length + 1);
      skipped += 1;
      continue;
    }
    const verdicts = judgeGame(entry.play, results);
    const pgn = annotatedPgn(entry, results, verdicts);
    if (shard) write(gameMarker(entry.number));
    write(pgn);
    const tallies = gameTallies(entry.play, verdicts);
    addToPlayers(players, entry.game.headers, tallies);
    progress.clear();
    console.log(gameSummary(entry.description, entry.game.headers, tallies));
    done.push({ entry, results, verdicts, pgn, tallies });
  }
  progress.clear();
  if (!interrupted && shard) write(shardFooter());
  fs.closeSync(out);
  await engine.quit();

  if (done.length > 1) {
    console.log('');
    console.log(playersTable(players));
  }
  if (settings.report) {
    const { writeReport } = await import('./lib/report.js');
    const written = await writeReport(settings.report, done, { title: path.basename(settings.file), limitText: settings.limitText, players });
    console.log(`report: ${written}`);
  }
  console.log('');
  const rate = progress.rateText();
  if (interrupted) {
    console.log(`interrupted: ${done.length} finished games written to ${settings.out}${rate}`);
    return 130;
  }
  console.log(`${done.length} games annotated${skipped ? `, ${skipped} skipped` : ''}: ${settings.out}${rate}`);
  return 0;
}

async function main() {
  let settings;
  try {
    settings = readSettings(process.argv.slice(2));
  } catch (err) {
    process.stderr.write(`varnek annotate: ${err.message}\n${USAGE}\n`);
    return 2;
  }
  try {
    if (settings.help) {
      process.stdout.write(`${USAGE}\n`);
      return 0;
    }
    if (settings.merge) {
      merge(settings);
      return 0;
    }
    return await annotate(settings);
  } catch (err) {
    // A refused input or a fault in the parts to merge: its reason, nothing else.
    if (err instanceof UsageError || settings.merge) {
      process.stderr.write(`varnek annotate: ${err.message}\n`);
      return 2;
    }
    throw err;
  }
}

main().then((code) => { process.exitCode = code; }).catch((err) => {
  process.stderr.write(`varnek annotate: ${err.stack ?? err}\n`);
  process.exitCode = 1;
});
