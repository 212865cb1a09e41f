// What the players did: average centipawn loss and the counts of inaccuracies, mistakes and
// blunders, per game and side, and per player over all games.

function emptyTally() {
  return { moves: 0, cpLoss: 0, inaccuracy: 0, mistake: 0, blunder: 0 };
}

// { white: tally, black: tally } of one game's verdicts.
export function gameTallies(play, verdicts) {
  const tallies = { white: emptyTally(), black: emptyTally() };
  play.moves.forEach((move, index) => {
    const tally = tallies[move.white ? 'white' : 'black'];
    const verdict = verdicts[index];
    tally.moves += 1;
    tally.cpLoss += verdict.cpLoss;
    if (verdict.mark) tally[verdict.mark.kind] += 1;
  });
  return tallies;
}

export function averageLoss(tally) {
  return tally.moves ? Math.round(tally.cpLoss / tally.moves) : 0;
}

function plural(count, one, many) {
  return `${count} ${count === 1 ? one : many}`;
}

export function tallyText(tally) {
  return `average centipawn loss ${averageLoss(tally)}, ${plural(tally.inaccuracy, 'inaccuracy', 'inaccuracies')}, `
    + `${plural(tally.mistake, 'mistake', 'mistakes')}, ${plural(tally.blunder, 'blunder', 'blunders')}`;
}

// The lines printed for one game.
export function gameSummary(description, headers, tallies) {
  const name = (side) => headers.get(side === 'white' ? 'White' : 'Black') || '?';
  const result = headers.get('Result') ?? '*';
  return [
    `${description}  ${result}`,
    `  White ${name('white')}: ${tallyText(tallies.white)} (${tallies.white.moves} moves)`,
    `  Black ${name('black')}: ${tallyText(tallies.black)} (${tallies.black.moves} moves)`,
  ].join('\n');
}

// Adds a game to the per-player totals (keyed by the name in the White/Black tags).
export function addToPlayers(players, headers, tallies) {
  for (const side of ['white', 'black']) {
    const name = headers.get(side === 'white' ? 'White' : 'Black') || '?';
    const total = players.get(name) ?? { games: 0, ...emptyTally() };
    total.games += 1;
    for (const key of ['moves', 'cpLoss', 'inaccuracy', 'mistake', 'blunder']) total[key] += tallies[side][key];
    players.set(name, total);
  }
}

// The per-player table, players in order of first appearance.
export function playersTable(players) {
  const rows = [['player', 'games', 'moves', 'avg cp loss', 'inaccuracies', 'mistakes', 'blunders']];
  for (const [name, t] of players) {
    rows.push([name, t.games, t.moves, averageLoss(t), t.inaccuracy, t.mistake, t.blunder].map(String));
  }
  const widths = rows[0].map((_, col) => Math.max(...rows.map((r) => r[col].length)));
  return rows.map((r) => r.map((cell, col) => (col === 0 ? cell.padEnd(widths[col]) : cell.padStart(widths[col])))
    .join('  ').trimEnd()).join('\n');
}
