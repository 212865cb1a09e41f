// The report page's own code, bundled with the board viewer into the page: a list of the games,
// the chosen game on a board to step through, its evaluation graph (a click goes to that move)
// and its summary. The games come from the page's JSON block.
import LichessPgnViewer from '@lichess-org/pgn-viewer';

const games = JSON.parse(document.getElementById('games-data').textContent);
const list = document.getElementById('game-list');
const boardBox = document.getElementById('board');
const graphBox = document.getElementById('graph');
const summaryBox = document.getElementById('summary');
const titleBox = document.getElementById('game-title');
let viewer = null;

function goToPly(ply) {
  if (!viewer) return;
  viewer.goTo('first');
  for (let i = 0; i < ply; i += 1) viewer.goTo('next');
}

function show(index) {
  const game = games[index];
  for (const [i, item] of [...list.children].entries()) item.classList.toggle('current', i === index);
  titleBox.textContent = game.title;
  const holder = document.createElement('div');
  boardBox.replaceChildren(holder);
  viewer = LichessPgnViewer(holder, {
    pgn: game.pgn,
    lichess: false,
    showMoves: 'right',
    showClocks: false,
    initialPly: 0,
    menu: { getPgn: { enabled: true, fileName: `game-${game.number}.pgn` },
      practiceWithComputer: { enabled: false }, analysisBoard: { enabled: false } },
  });
  graphBox.innerHTML = game.svg;
  summaryBox.innerHTML = game.summary;
  const svg = graphBox.querySelector('svg');
  // The position on the board as a line across the graph, following the viewer.
  const cursor = document.createElementNS('http://www.w3.org/2000/svg', 'line');
  cursor.setAttribute('class', 'cursor');
  cursor.setAttribute('y1', '0');
  cursor.setAttribute('y2', String(game.graph.bottom));
  cursor.setAttribute('stroke', '#d85000');
  cursor.setAttribute('stroke-width', '1.5');
  svg.append(cursor);
  const follow = () => {
    const ply = viewer.curData().ply ?? game.graph.startPly;
    const x = game.graph.left + Math.max(0, ply - game.graph.startPly) * game.graph.step;
    cursor.setAttribute('x1', String(x));
    cursor.setAttribute('x2', String(x));
  };
  follow();
  clearInterval(show.timer);
  show.timer = setInterval(follow, 150);
  svg.addEventListener('click', (event) => {
    const box = svg.getBoundingClientRect();
    const x = ((event.clientX - box.left) / box.width) * game.graph.width;
    const ply = Math.round((x - game.graph.left) / game.graph.step);
    goToPly(Math.max(0, Math.min(game.graph.plies, ply)));
  });
}

games.forEach((game, index) => {
  const item = document.createElement('li');
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = `${game.number}. ${game.title}`;
  button.addEventListener('click', () => show(index));
  item.append(button);
  list.append(item);
});
if (games.length) show(0);
else titleBox.textContent = 'No game was annotated.';
