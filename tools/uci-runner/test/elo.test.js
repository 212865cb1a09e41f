'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { eloFromScore, eloSummary, formatElo, formatMargin } = require('../lib/elo');

const close = (actual, expected, tolerance = 1e-6) =>
  assert.ok(Math.abs(actual - expected) < tolerance, `${actual} is not ${expected}`);

test('logistic Elo of a score fraction', () => {
  close(eloFromScore(0.5), 0);
  close(eloFromScore(0.75), 190.848501887865);
  close(eloFromScore(0.25), -190.848501887865);
  assert.equal(eloFromScore(1), Infinity);
  assert.equal(eloFromScore(0), -Infinity);
});

test('Elo and 95% margin from wins, losses and draws', () => {
  let s = eloSummary(10, 10, 0);
  close(s.elo, 0);
  close(s.margin, 163.32136721282856);
  close(s.drawRate, 0);
  s = eloSummary(22, 13, 5);
  assert.equal(s.games, 40);
  assert.equal(s.score, 24.5);
  close(s.elo, 79.53375447769643);
  close(s.margin, 106.70960282736718);
  close(s.drawRate, 0.125);
  s = eloSummary(3, 1, 36);
  close(s.elo, 17.386277512436145);
  close(s.margin, 33.811160804945644);
});

test('draws only have no spread; a clean sweep has no finite Elo', () => {
  const draws = eloSummary(0, 0, 8);
  close(draws.elo, 0);
  close(draws.margin, 0);
  const sweep = eloSummary(6, 0, 0);
  assert.equal(sweep.elo, Infinity);
  assert.equal(formatElo(sweep.elo), '+inf');
  assert.equal(formatMargin(sweep.margin), 'inf');
  assert.equal(formatElo(eloSummary(0, 6, 0).elo), '-inf');
  assert.equal(formatElo(-12.345), '-12.3');
  assert.equal(formatElo(0.04), '+0.0');
});
