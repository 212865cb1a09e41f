'use strict';
// How much of its clock a side kept at the ends of its games: the median and the least, each in
// milliseconds and as a share of the base time (increments can lift a clock above 100%).

function share(ms, baseMs) {
  return baseMs > 0 ? `${(100 * ms / baseMs).toFixed(1)}%` : 'n/a';
}

// list: clocks at the ends of games, in ms. The median of an even count is the mean of the two
// middle values. Returns { median: { ms, share }, minimum: { ms, share } }; NaN for no games.
function clockSummary(list, baseMs) {
  if (list.length === 0) return { median: { ms: NaN, share: 'n/a' }, minimum: { ms: NaN, share: 'n/a' } };
  const sorted = [...list].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  const median = sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  return {
    median: { ms: median, share: share(median, baseMs) },
    minimum: { ms: sorted[0], share: share(sorted[0], baseMs) },
  };
}

module.exports = { clockSummary };
