// The report of a run: DIR/index.html, one self-contained page (the board viewer bundled in, no
// network), and DIR/game-N.svg, each game's evaluation graph.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { whiteCentipawns, evalText } from './evaluation.js';
import { averageLoss } from './summary.js';
import { moveLabel } from './writer.js';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const TOOL = path.join(HERE, '..');
export const GRAPH_CLIP = 500;         // the graph shows White's score within +-5 pawns
export const MARK_COLOURS = { inaccuracy: '#3d8fd1', mistake: '#e69f00', blunder: '#df5353' };
const GRAPH = { width: 640, height: 220, left: 34, right: 10, top: 10, bottom: 26 };

export function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
}

// The graph's x and y of a ply and a score.
function geometry(plies) {
  const plotWidth = GRAPH.width - GRAPH.left - GRAPH.right;
  const plotHeight = GRAPH.height - GRAPH.top - GRAPH.bottom;
  const step = plotWidth / Math.max(1, plies);
  const x = (ply) => GRAPH.left + ply * step;
  const y = (score) => {
    const cp = Math.max(-GRAPH_CLIP, Math.min(GRAPH_CLIP, whiteCentipawns(score)));
    return GRAPH.top + ((GRAPH_CLIP - cp) / (2 * GRAPH_CLIP)) * plotHeight;
  };
  return { step, x, y, plotWidth, plotHeight };
}

const round1 = (v) => Math.round(v * 10) / 10;

// The evaluation graph of one game as SVG: White's score after each move (clipped to +-5
// pawns, a mate at the edge), White's share light, Black's dark, the marked moves as dots.
export function evalGraphSvg(play, results, verdicts) {
  const plies = play.moves.length;
  const { step, x, y, plotWidth, plotHeight } = geometry(plies);
  const zero = y({ cp: 0 });
  const bottom = GRAPH.top + plotHeight;
  const points = results.map((r, ply) => `${round1(x(ply))},${round1(y(r.score))}`);
  const parts = [
    `<svg xmlns="http://www.w3.org/2000/svg" class="eval-graph" viewBox="0 0 ${GRAPH.width} ${GRAPH.height}" width="${GRAPH.width}" height="${GRAPH.height}" font-family="sans-serif" font-size="11">`,
    `<rect x="${GRAPH.left}" y="${GRAPH.top}" width="${round1(plotWidth)}" height="${round1(plotHeight)}" fill="#4a4a4a"/>`,
    `<polygon fill="#f2f2f2" points="${GRAPH.left},${round1(bottom)} ${points.join(' ')} ${round1(x(plies))},${round1(bottom)}"/>`,
    `<line x1="${GRAPH.left}" y1="${round1(zero)}" x2="${round1(x(plies))}" y2="${round1(zero)}" stroke="#999" stroke-dasharray="4 3"/>`,
    `<polyline fill="none" stroke="#1b78d0" stroke-width="2" points="${points.join(' ')}"/>`,
  ];
  for (const [label, cp] of [['+5', GRAPH_CLIP], ['0', 0], ['\u22125', -GRAPH_CLIP]]) {
    parts.push(`<text x="${GRAPH.left - 5}" y="${round1(y({ cp }) + 4)}" text-anchor="end" fill="#333">${label}</text>`);
  }
  play.moves.forEach((move, index) => {
    if (move.white && move.number % 10 === 0) {
      parts.push(`<text x="${round1(x(index + 1))}" y="${GRAPH.height - 8}" text-anchor="middle" fill="#333">${move.number}</text>`);
    }
  });
  verdicts.forEach((verdict, index) => {
    if (!verdict.mark) return;
    const move = play.moves[index];
    const cx = round1(x(index + 1));
    const cy = round1(y(results[index + 1].score));
    parts.push(`<circle class="mark ${verdict.mark.kind}" cx="${cx}" cy="${cy}" r="6" fill="${MARK_COLOURS[verdict.mark.kind]}" stroke="#fff" stroke-width="1.5">`
      + `<title>${escapeHtml(`${moveLabel(move)} ${move.san}${verdict.mark.glyph} ${verdict.mark.kind}`)}</title></circle>`);
  });
  parts.push(`<text x="${GRAPH.left}" y="${GRAPH.height - 8}" fill="#333">${plies ? '' : 'no moves'}</text>`);
  parts.push('</svg>');
  // The viewer counts half-moves from the start of chess: (move number - 1) * 2, +1 with Black to move.
  const [, turn, , , , fullmoves] = play.startFen.split(' ');
  const startPly = (Number(fullmoves) - 1) * 2 + (turn === 'b' ? 1 : 0);
  return { svg: `${parts.join('\n')}\n`,
    graph: { width: GRAPH.width, left: GRAPH.left, bottom: GRAPH.height - GRAPH.bottom, step, plies, startPly } };
}

function scoreWords(score) {
  return evalText(score) ?? (score.mated === 'white' ? 'White is mated' : 'Black is mated');
}

// The summary block of one game: the players' figures and the marked moves.
export function summaryHtml(entry, results, verdicts, tallies) {
  const headers = entry.game.headers;
  const rows = ['white', 'black'].map((side) => {
    const t = tallies[side];
    const name = headers.get(side === 'white' ? 'White' : 'Black') || '?';
    return `<tr><th>${side === 'white' ? 'White' : 'Black'}</th><td>${escapeHtml(name)}</td><td>${averageLoss(t)}</td>`
      + `<td>${t.inaccuracy}</td><td>${t.mistake}</td><td>${t.blunder}</td></tr>`;
  });
  const marks = [];
  verdicts.forEach((verdict, index) => {
    if (!verdict.mark) return;
    const move = entry.play.moves[index];
    const better = verdict.better?.length ? `, best ${moveLabel(move)} ${escapeHtml(verdict.better[0].san)}` : '';
    marks.push(`<li><span class="dot ${verdict.mark.kind}"></span>${moveLabel(move)} ${escapeHtml(move.san)}${verdict.mark.glyph} `
      + `${verdict.mark.kind} (${scoreWords(results[index].score)} \u2192 ${scoreWords(results[index + 1].score)})${better}</li>`);
  });
  return `<table class="tally"><thead><tr><th></th><th>player</th><th>avg cp loss</th><th>inaccuracies</th>`
    + `<th>mistakes</th><th>blunders</th></tr></thead><tbody>${rows.join('')}</tbody></table>`
    + (marks.length ? `<ul class="marks">${marks.join('')}</ul>` : '<p class="marks">No move marked.</p>');
}

function gameTitle(headers) {
  const tag = (name) => {
    const v = headers.get(name);
    return v && !/^[?.]+$/.test(v) ? v : null;
  };
  const extra = [tag('Event'), tag('Date')].filter(Boolean).join(', ');
  return `${tag('White') ?? '?'} \u2013 ${tag('Black') ?? '?'}  ${headers.get('Result') ?? '*'}${extra ? `  (${extra})` : ''}`;
}

let bundled = null;

// The board viewer and the page's code as one script, with the viewer's style sheet.
async function viewerBundle() {
  if (bundled) return bundled;
  const esbuild = await import('esbuild');
  const result = await esbuild.build({
    entryPoints: [path.join(TOOL, 'report', 'page.js')],
    absWorkingDir: TOOL,
    bundle: true,
    write: false,
    minify: true,
    format: 'iife',
    target: 'es2020',
    legalComments: 'none',
    logLevel: 'silent',
  });
  const script = result.outputFiles[0].text;
  // The viewer's style sheet, then chessground's brown board (the viewer's own board is dark grey
  // on dark grey).
  const css = ['pgn-viewer/dist/lichess-pgn-viewer.css', 'chessground/assets/chessground.brown.css']
    .map((file) => fs.readFileSync(path.join(TOOL, 'node_modules', '@lichess-org', file), 'utf8').replace(/^\uFEFF/, ''))
    .join('\n');
  bundled = { script, css };
  return bundled;
}

const PAGE_STYLE = `
body { font-family: system-ui, sans-serif; margin: 0; background: #fafafa; color: #222; }
header { padding: 10px 18px; background: #2d2d2d; color: #eee; }
header h1 { font-size: 18px; margin: 0 0 2px; }
header p { margin: 0; font-size: 13px; color: #bbb; }
.layout { display: flex; gap: 16px; padding: 14px 18px; align-items: flex-start; }
nav { width: 190px; flex: none; }
nav ol { list-style: none; margin: 0; padding: 0; }
nav button { width: 100%; text-align: left; padding: 6px 8px; margin-bottom: 3px; border: 1px solid #ccc; background: #fff; cursor: pointer; font-size: 13px; }
nav li.current button { background: #1b78d0; color: #fff; border-color: #1b78d0; }
#board { width: 660px; flex: none; }
#side { flex: 1; min-width: 300px; overflow-x: auto; }
#game-title { font-size: 16px; margin: 0 0 8px; }
#graph svg { max-width: 100%; height: auto; cursor: pointer; border: 1px solid #ccc; }
table.tally { border-collapse: collapse; margin: 10px 0; font-size: 12px; }
table.tally th, table.tally td { border: 1px solid #ccc; padding: 3px 7px; text-align: right; }
table.tally td:nth-child(2), table.players td:first-child, table.players th:first-child { text-align: left; }
table.players td:nth-child(2) { text-align: right; }
#players { padding: 0 18px; } #players h2 { font-size: 15px; margin: 4px 0; }
ul.marks { font-size: 13px; padding-left: 4px; list-style: none; }
.dot { display: inline-block; width: 10px; height: 10px; border-radius: 50%; margin-right: 6px; }
.dot.inaccuracy { background: ${MARK_COLOURS.inaccuracy}; } .dot.mistake { background: ${MARK_COLOURS.mistake}; } .dot.blunder { background: ${MARK_COLOURS.blunder}; }
footer { padding: 6px 18px 16px; font-size: 11px; color: #777; }
`;

// The per-player table of the run (players: name -> totals, as summary.js keeps them).
export function playersHtml(players) {
  const rows = [...players].map(([name, t]) => `<tr><td>${escapeHtml(name)}</td><td>${t.games}</td><td>${t.moves}</td>`
    + `<td>${averageLoss(t)}</td><td>${t.inaccuracy}</td><td>${t.mistake}</td><td>${t.blunder}</td></tr>`);
  return `<table class="tally players"><thead><tr><th>player</th><th>games</th><th>moves</th><th>avg cp loss</th>`
    + `<th>inaccuracies</th><th>mistakes</th><th>blunders</th></tr></thead><tbody>${rows.join('')}</tbody></table>`;
}

// Writes the report of the finished games into dir; answers the page's path.
// done: [{ entry, results, verdicts, pgn, tallies }]; players: the totals per player.
export async function writeReport(dir, done, { title, limitText, players = new Map() }) {
  fs.mkdirSync(dir, { recursive: true });
  const { script, css } = await viewerBundle();
  const games = done.map(({ entry, results, verdicts, pgn, tallies }) => {
    const { svg, graph } = evalGraphSvg(entry.play, results, verdicts);
    fs.writeFileSync(path.join(dir, `game-${entry.number}.svg`), svg);
    return { number: entry.number, title: gameTitle(entry.game.headers), pgn, svg, graph,
      summary: summaryHtml(entry, results, verdicts, tallies) };
  });
  const data = JSON.stringify(games).replace(/</g, '\\u003c');
  const legend = Object.entries(MARK_COLOURS).map(([kind]) => `<span class="dot ${kind}"></span>${kind}`).join(' &nbsp; ');
  const html = `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Annotated games: ${escapeHtml(title)}</title>
<style>${css}</style>
<style>${PAGE_STYLE}</style>
</head>
<body>
<header><h1>Annotated games: ${escapeHtml(title)}</h1>
<p>${games.length} game${games.length === 1 ? '' : 's'}, varnek-uci at ${escapeHtml(limitText)} per position. Marks by the drop in the mover's expected score: ?! 10, ? 20, ?? 30 points or more.</p></header>
<div class="layout">
<nav><ol id="game-list"></ol></nav>
<div id="board"></div>
<div id="side"><h2 id="game-title"></h2><div id="graph"></div><p class="legend">${legend}</p><div id="summary"></div></div>
</div>
<section id="players"><h2>Players</h2>${playersHtml(players)}</section>
<footer>Board: @lichess-org/pgn-viewer and chessground (GPL-3.0-or-later), bundled into this page.</footer>
<script type="application/json" id="games-data">${data}</script>
<script>${script.replace(/<\/script/gi, '<\\/script')}</script>
</body>
</html>
`;
  const page = path.join(dir, 'index.html');
  fs.writeFileSync(page, html);
  return page;
}
