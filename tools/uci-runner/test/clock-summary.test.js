'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { clockSummary } = require('../lib/clock-summary');

test('median and least clock at the end of the games, with their share of the base time', () => {
  let s = clockSummary([900, 100, 500], 2000);
  assert.deepEqual(s, { median: { ms: 500, share: '25.0%' }, minimum: { ms: 100, share: '5.0%' } });
  s = clockSummary([400, 100, 300, 2500], 2000);
  assert.equal(s.median.ms, 350);
  assert.equal(s.median.share, '17.5%');
  assert.equal(s.minimum.ms, 100);
  s = clockSummary([], 2000);
  assert.ok(Number.isNaN(s.median.ms));
  assert.equal(s.minimum.share, 'n/a');
});
