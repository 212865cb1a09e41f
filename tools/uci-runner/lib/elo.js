'use strict';
// The Elo difference of a match and its 95% margin.
//   score fraction   p = (W + D/2) / N
//   Elo              E(p) = -400 * log10(1/p - 1)          (logistic model)
//   per-game spread  s^2 = (W(1-p)^2 + D(1/2-p)^2 + L p^2) / N, standard error of p: s / sqrt(N)
//   95% margin       (E(p + 1.96 se) - E(p - 1.96 se)) / 2
// A bound outside (0, 1) gives an infinite margin; a score of 0 or 1 an infinite Elo and margin.

const Z95 = 1.959963984540054;

function eloFromScore(p) {
  if (p <= 0) return -Infinity;
  if (p >= 1) return Infinity;
  return -400 * Math.log10(1 / p - 1);
}

// wins, losses, draws of the first player; returns { games, score, fraction, drawRate, elo, margin }.
function eloSummary(wins, losses, draws) {
  const games = wins + losses + draws;
  if (games === 0) return { games, score: 0, fraction: NaN, drawRate: NaN, elo: NaN, margin: NaN };
  const score = wins + draws / 2;
  const p = score / games;
  const variance = (wins * (1 - p) ** 2 + draws * (0.5 - p) ** 2 + losses * p ** 2) / games;
  const delta = Z95 * Math.sqrt(variance / games);
  const margin = p > 0 && p < 1 ? (eloFromScore(p + delta) - eloFromScore(p - delta)) / 2 : Infinity;
  return { games, score, fraction: p, drawRate: draws / games, elo: eloFromScore(p), margin };
}

// "+35.2" / "-inf"; the margin as "95.1" or "inf".
function formatElo(value) {
  if (Number.isNaN(value)) return 'n/a';
  if (!Number.isFinite(value)) return value > 0 ? '+inf' : '-inf';
  return `${value >= 0 ? '+' : ''}${value.toFixed(1)}`;
}

function formatMargin(value) {
  if (Number.isNaN(value)) return 'n/a';
  return Number.isFinite(value) ? value.toFixed(1) : 'inf';
}

module.exports = { eloFromScore, eloSummary, formatElo, formatMargin, Z95 };
