#!/usr/bin/env node
'use strict';
// ./varnek match ENGINE: plays varnek-uci (or --engine) against the UCI engine ENGINE in pairs of
// games from the openings, each opening with both colours; adjudicates by the rules, writes the
// games to a PGN file and reports the score, the draw rate and the Elo difference.
const fs = require('node:fs');
const path = require('node:path');
const { UciEngine } = require('./lib/uci-engine');
const { playGame } = require('./lib/game');
const { readOpenings } = require('./lib/openings');
const { gamePgn } = require('./lib/pgn');
const { eloSummary, formatElo, formatMargin } = require('./lib/elo');
const { clockSummary } = require('./lib/clock-summary');
const { parseArgs, integerOption, parseTimeControl } = require('./lib/args');

const DEFAULTS = {
  games: 20,
  tc: '5+0.1',
  marginMs: 0,
  maxPlies: 600,
  openings: path.join(__dirname, 'openings.txt'),
  pgnDir: path.resolve(__dirname, '..', '..', 'build', 'matches'),
};

const USAGE = `usage: ./varnek match ENGINE [options]
  ENGINE                       the opponent's command line (quoted if it has arguments)
  --games N                    games to play, in pairs with colours reversed (default ${DEFAULTS.games})
  --tc SECONDS+INC             each side's time and increment (default ${DEFAULTS.tc})
  --openings FILE              opening lines, SAN or coordinates (default tools/uci-runner/openings.txt)
  --opponent-option "N=V"      a UCI option for ENGINE (repeatable), e.g. "Skill Level=3"
  --engine CMD                 the engine under test (default: varnek-uci of the release build)
  --engine-option "N=V"        a UCI option for the engine under test (repeatable)
  --pgn FILE                   where the games go (default build/matches/match-DATE.pgn)
  --margin MS                  overrun of the clock tolerated before a loss on time (default ${DEFAULTS.marginMs})
  --max-moves N                move cap in full moves; the game is then adjudicated a draw (default ${DEFAULTS.maxPlies / 2})
Elo: E = -400 log10(1/p - 1) from the score fraction p; the 95% margin maps p +- 1.96 standard
errors through E, with the per-game variance of the scores (1, 1/2, 0) around p.`;

function fail(message) {
  process.stderr.write(`varnek match: ${message}\n${USAGE}\n`);
  process.exit(2);
}

function readSettings(argv) {
  const { options, positionals } = parseArgs(argv, {
    games: { kind: 'value' }, tc: { kind: 'value' }, openings: { kind: 'value' },
    'opponent-option': { kind: 'list' }, engine: { kind: 'value' }, 'engine-option': { kind: 'list' },
    pgn: { kind: 'value' }, margin: { kind: 'value' }, 'max-moves': { kind: 'value' },
    help: { kind: 'flag' },
  });
  if (options.help) {
    process.stdout.write(`${USAGE}\n`);
    process.exit(0);
  }
  if (positionals.length !== 1) throw new Error('give exactly one opponent ENGINE');
  const engine = options.engine ?? process.env.VARNEK_UCI;
  if (!engine) throw new Error('no engine under test: pass --engine CMD (./varnek match sets varnek-uci)');
  const stamp = new Date().toISOString().replace(/[-:]/g, '').replace(/\..*/, '').replace('T', '-');
  return {
    opponent: positionals[0],
    opponentOptions: options['opponent-option'] ?? [],
    engine,
    engineOptions: options['engine-option'] ?? [],
    games: integerOption(options.games ?? DEFAULTS.games, 'games', 1, 100000),
    ...parseTimeControl(options.tc ?? DEFAULTS.tc),
    tcText: options.tc ?? DEFAULTS.tc,
    openings: options.openings ?? DEFAULTS.openings,
    pgn: options.pgn ?? path.join(DEFAULTS.pgnDir, `match-${stamp}.pgn`),
    marginMs: integerOption(options.margin ?? DEFAULTS.marginMs, 'margin', 0, 600000),
    maxPlies: 2 * integerOption(options['max-moves'] ?? DEFAULTS.maxPlies / 2, 'max-moves', 1, 100000),
  };
}

function pgnDate(date) {
  const pad = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}.${pad(date.getMonth() + 1)}.${pad(date.getDate())}`;
}

async function main() {
  let settings;
  let openings;
  try {
    settings = readSettings(process.argv.slice(2));
    openings = readOpenings(settings.openings);
  } catch (err) {
    fail(err.message);
  }

  const ours = new UciEngine(settings.engine, { options: settings.engineOptions });
  const theirs = new UciEngine(settings.opponent, { options: settings.opponentOptions });
  for (const engine of [ours, theirs]) {
    try {
      await engine.start();
    } catch (err) {
      ours.kill();
      theirs.kill();
      process.stderr.write(`varnek match: ${engine.command} does not start as a UCI engine: ${err.message}\n`);
      process.exit(1);
    }
  }
  if (theirs.name === ours.name) theirs.name += ' (opponent)';
  fs.mkdirSync(path.dirname(path.resolve(settings.pgn)), { recursive: true });
  fs.writeFileSync(settings.pgn, '');

  console.log(`${ours.name} vs ${theirs.name}: ${settings.games} games at ${settings.tcText}, `
    + `${openings.length} openings from ${settings.openings}, games to ${settings.pgn}`);
  const tally = { wins: 0, losses: 0, draws: 0 };
  const lowestLeft = { ours: Infinity, theirs: Infinity };
  const endLeft = { ours: [], theirs: [] };  // each game's clock at its end, in ms
  const faults = { ours: {}, theirs: {} };
  const date = pgnDate(new Date());
  const width = String(settings.games).length;

  for (let index = 0; index < settings.games; index += 1) {
    // Game 2k and 2k+1 share opening k, the engine under test White in the first.
    const opening = openings[Math.floor(index / 2) % openings.length];
    const oursWhite = index % 2 === 0;
    const [white, black] = oursWhite ? [ours, theirs] : [theirs, ours];
    const game = await playGame({
      white, black, startFen: opening.startFen, openingMoves: opening.moves,
      baseMs: settings.baseMs, incMs: settings.incMs, marginMs: settings.marginMs, maxPlies: settings.maxPlies,
    });

    const oursColour = oursWhite ? 'w' : 'b';
    if (game.result === '1/2-1/2') tally.draws += 1;
    else if ((game.result === '1-0') === oursWhite) tally.wins += 1;
    else tally.losses += 1;
    lowestLeft.ours = Math.min(lowestLeft.ours, game.lowestLeft[oursColour]);
    lowestLeft.theirs = Math.min(lowestLeft.theirs, game.lowestLeft[oursWhite ? 'b' : 'w']);
    endLeft.ours.push(game.clockLeft[oursColour]);
    endLeft.theirs.push(game.clockLeft[oursWhite ? 'b' : 'w']);
    if (game.fault) {
      const side = game.faultBy === oursColour ? faults.ours : faults.theirs;
      side[game.fault] = (side[game.fault] ?? 0) + 1;
    }
    fs.appendFileSync(settings.pgn, gamePgn({
      Event: `${ours.name} vs ${theirs.name} ${settings.tcText}`, Site: 'varnek match', Date: date,
      Round: String(index + 1), White: white.name, Black: black.name,
      TimeControl: `${settings.baseMs / 1000}+${settings.incMs / 1000}`,
    }, game));

    const score = tally.wins + tally.draws / 2;
    const played = index + 1;
    console.log(`game ${String(played).padStart(width)}/${settings.games}  ${white.name} - ${black.name}  `
      + `${game.result.padEnd(7)} ${game.reason} (${game.sans.length} plies, opening ${Math.floor(index / 2) % openings.length + 1})  `
      + `| ${ours.name} ${score}/${played} (+${tally.wins} -${tally.losses} =${tally.draws})`);
  }

  await Promise.all([ours.quit(), theirs.quit()]);
  const summary = eloSummary(tally.wins, tally.losses, tally.draws);
  const faultText = (list) => Object.entries(list).map(([kind, n]) => `${n} ${kind}`).join(', ') || 'none';
  console.log('');
  console.log(`Score of ${ours.name} vs ${theirs.name}: ${summary.score} - ${summary.games - summary.score} `
    + `(+${tally.wins} -${tally.losses} =${tally.draws}) in ${summary.games} games, ${(100 * summary.fraction).toFixed(1)}%`);
  console.log(`Draw rate: ${(100 * summary.drawRate).toFixed(1)}%`);
  console.log(`Elo difference: ${formatElo(summary.elo)} +- ${formatMargin(summary.margin)} (95%; logistic Elo from the score fraction, margin from the per-game variance)`);
  console.log(`Faults of ${ours.name}: ${faultText(faults.ours)}; of ${theirs.name}: ${faultText(faults.theirs)}`);
  const ms = (value) => (Number.isFinite(value) ? `${Math.round(value)} ms` : 'n/a');
  console.log(`Least time left after a move: ${ours.name} ${ms(lowestLeft.ours)}, ${theirs.name} ${ms(lowestLeft.theirs)}`);
  const endText = (list) => {
    const { median, minimum } = clockSummary(list, settings.baseMs);
    return `median ${ms(median.ms)} (${median.share}), least ${ms(minimum.ms)} (${minimum.share})`;
  };
  console.log(`Time left at the end of a game, as a share of the base time: ${ours.name} ${endText(endLeft.ours)}; `
    + `${theirs.name} ${endText(endLeft.theirs)}`);
  console.log(`Games written to ${settings.pgn}`);
}

main().catch((err) => {
  process.stderr.write(`varnek match: ${err.stack ?? err}\n`);
  process.exit(1);
});
