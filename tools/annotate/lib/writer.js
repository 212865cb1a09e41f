// Writing an analysed game back as PGN: each main-line move with its [%eval] and, when marked,
// its glyph, a word on it and the engine's better line as a variation. The game's own comments,
// variations and other glyphs stay.
import { ChildNode, makePgn } from 'chessops/pgn';
import { evalText, GLYPHS } from './evaluation.js';

const EVAL_COMMAND = /\s*\[%eval\s+[^\]]*\]\s*/g;

// A move's number as written before it: "12." for White, "12..." for Black.
export function moveLabel(move) {
  return `${move.number}${move.white ? '.' : '...'}`;
}

function ownComments(comments) {
  return (comments ?? []).map((c) => c.replace(EVAL_COMMAND, ' ').trim()).filter((c) => c !== '');
}

// The move text with its assessment glyph (!, ?, !!, ??, !?, ?!) written after it, as players
// write them; other annotation glyphs stay numeric ($N). A mark of ours replaces the game's own
// assessment of the move.
function withGlyph(san, nags, mark) {
  const assessment = mark ? mark.nag : nags.find((n) => GLYPHS[n]);
  const rest = nags.filter((n) => !GLYPHS[n]);
  return { san: assessment ? san + GLYPHS[assessment] : san, nags: rest };
}

function verdictText(verdict, move, nextMove) {
  const { mark, better, refutation } = verdict;
  const parts = [mark.word];
  if (refutation && nextMove && mark.kind !== 'inaccuracy') parts[0] += ` (refuted by ${moveLabel(nextMove)} ${refutation.san})`;
  let text = `${parts[0]}.`;
  if (better?.length) text += ` ${moveLabel(move)} ${better[0].san} was best.`;
  return text;
}

// Builds the annotated game. entry: { game, play }; results: the analysis per position;
// verdicts: per move. Answers the PGN text of the game, ending in a blank line.
export function annotatedPgn(entry, results, verdicts) {
  const { game, play } = entry;
  let parent = game.moves;
  let index = 0;
  for (const node of game.moves.mainlineNodes()) {
    const move = play.moves[index];
    const verdict = verdicts[index];
    const data = node.data;
    const ev = evalText(results[index + 1].score);
    const ours = [];
    if (ev !== null) ours.push(`[%eval ${ev}]`);
    if (verdict.mark) {
      const nextMove = play.moves.length > index + 1 ? play.moves[index + 1]
        : { number: move.white ? move.number : move.number + 1, white: !move.white };
      ours.push(verdictText(verdict, move, nextMove));
    }
    const glyph = withGlyph(move.san, data.nags ?? [], verdict.mark);
    node.data = {
      ...data,
      san: glyph.san,
      nags: glyph.nags,
      startingComments: data.startingComments,
      comments: [...(ours.length ? [ours.join(' ')] : []), ...ownComments(data.comments)],
    };
    if (verdict.mark && verdict.mark.kind !== 'inaccuracy' && verdict.better?.length) {
      // The better line, after the game's own variations at this point.
      const first = new ChildNode({ san: verdict.better[0].san, comments: [] });
      const beforeEval = evalText(results[index].score);
      if (beforeEval !== null) first.data.comments.push(`[%eval ${beforeEval}]`);
      let tail = first;
      for (const step of verdict.better.slice(1)) {
        const child = new ChildNode({ san: step.san });
        tail.children.push(child);
        tail = child;
      }
      parent.children.push(first);
    }
    parent = node;
    index += 1;
  }
  return `${makePgn(game).trimEnd()}\n\n`;
}
