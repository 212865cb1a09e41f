// Splitting a collection over several runs (--shard K/N) and joining their files (--merge).
//
// A shard's file is PGN with escape lines (a "%" in the first column, which PGN readers skip)
// that say which games it holds:
//   % varnek-annotate shard K/N of T games
//   % varnek-annotate game G            before each annotated game
//   % varnek-annotate game G skipped    for a game that could not be annotated
//   % varnek-annotate end               once the shard is complete
// The merge puts the games back in their original order, text for text, so the joined file is
// the one a single run writes.
import fs from 'node:fs';

const MARK = '% varnek-annotate';

// "K/N" into { index: K, count: N }; throws with the reason.
export function parseShard(text) {
  const match = /^(\d+)\/(\d+)$/.exec(String(text));
  if (!match) throw new Error(`--shard needs K/N (e.g. 2/8), not "${text}"`);
  const index = Number(match[1]);
  const count = Number(match[2]);
  if (count < 1 || index < 1 || index > count) throw new Error(`--shard ${text}: K must be between 1 and N`);
  return { index, count };
}

// Whether game `number` (from 1) belongs to the shard.
export function inShard(shard, number) {
  return (number - 1) % shard.count === shard.index - 1;
}

export const shardHeader = (shard, total) => `${MARK} shard ${shard.index}/${shard.count} of ${total} games\n`;
export const gameMarker = (number) => `${MARK} game ${number}\n`;
export const skippedMarker = (number) => `${MARK} game ${number} skipped\n`;
export const shardFooter = () => `${MARK} end\n`;

// Reads one shard file: { index, count, total, games: Map(number -> text), skipped: Set, complete }.
export function readShard(file) {
  const text = fs.readFileSync(file, 'utf8');
  const lines = text.split('\n');
  const header = new RegExp(`^${MARK} shard (\\d+)/(\\d+) of (\\d+) games$`).exec(lines[0] ?? '');
  if (!header) throw new Error(`${file} is not a part written by annotate --shard (its first line is not "${MARK} shard K/N of T games")`);
  const part = { file, index: Number(header[1]), count: Number(header[2]), total: Number(header[3]),
    games: new Map(), skipped: new Set(), complete: false };
  let current = null;
  for (const line of lines.slice(1)) {
    const marker = new RegExp(`^${MARK} (game (\\d+)( skipped)?|end)$`).exec(line);
    if (marker) {
      if (part.complete) throw new Error(`${file}: text after its end line`);
      if (marker[1] === 'end') {
        part.complete = true;
        current = null;
        continue;
      }
      const number = Number(marker[2]);
      if (part.games.has(number) || part.skipped.has(number)) throw new Error(`${file}: game ${number} appears twice`);
      if ((number - 1) % part.count !== part.index - 1 || number > part.total) {
        throw new Error(`${file}: game ${number} does not belong to shard ${part.index}/${part.count}`);
      }
      if (marker[3]) {
        part.skipped.add(number);
        current = null;
      } else {
        current = number;
        part.games.set(number, '');
      }
      continue;
    }
    if (current !== null) part.games.set(current, `${part.games.get(current)}${line}\n`);
  }
  // The file's last newline closes its last line rather than adding an empty one.
  if (current !== null && text.endsWith('\n')) part.games.set(current, part.games.get(current).replace(/\n$/, ''));
  return part;
}

// Joins the parts into the text of a single run; throws, naming the fault, when they do not make
// up the whole collection (a part missing, twice, interrupted, or from another split).
export function mergeShards(files) {
  if (files.length === 0) throw new Error('--merge needs the part files');
  const parts = files.map(readShard);
  const { count, total } = parts[0];
  const seen = new Map();
  for (const part of parts) {
    if (part.count !== count || part.total !== total) {
      throw new Error(`${part.file} is shard ${part.index}/${part.count} of ${part.total} games, `
        + `${parts[0].file} is of a split into ${count} of ${total} games`);
    }
    if (seen.has(part.index)) throw new Error(`shard ${part.index}/${count} is given twice (${seen.get(part.index)}, ${part.file})`);
    seen.set(part.index, part.file);
    if (!part.complete) {
      throw new Error(`${part.file} (shard ${part.index}/${count}) is not complete: its run was interrupted or is still going`);
    }
  }
  const missing = [];
  for (let index = 1; index <= count; index += 1) if (!seen.has(index)) missing.push(`${index}/${count}`);
  if (missing.length) throw new Error(`shards missing: ${missing.join(', ')}`);
  const byNumber = new Map();
  for (const part of parts) for (const [number, text] of part.games) byNumber.set(number, text);
  const skipped = new Set(parts.flatMap((p) => [...p.skipped]));
  let out = '';
  for (let number = 1; number <= total; number += 1) {
    if (byNumber.has(number)) out += byNumber.get(number);
    else if (!skipped.has(number)) throw new Error(`game ${number} is in none of the parts`);
  }
  return { text: out, games: byNumber.size, skipped: skipped.size };
}
