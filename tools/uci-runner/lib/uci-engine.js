'use strict';
// One UCI engine process seen from the runner: start, handshake, commands and the replies they
// wait for. Every wait has a deadline and an engine that exits fails the wait at once, so a
// crashed, hung or babbling engine can never stall the runner.
const { spawn } = require('node:child_process');

const HANDSHAKE_TIMEOUT_MS = 10000;   // uci -> uciok and isready -> readyok
const STOP_GRACE_MS = 1000;           // after "stop", how long a bestmove may take before the kill
const MAX_LINE_BYTES = 1 << 20;       // a longer unterminated line is garbage and is dropped
const KEPT_LINES = 20;                // last lines kept for the diagnostics of a failure

// Why a wait failed: 'exit' (the process ended or could not start) or 'timeout'.
class EngineError extends Error {
  constructor(kind, message) {
    super(message);
    this.kind = kind;
  }
}

// Splits a command line into words; single and double quotes group words ("gnuchess --uci").
function splitCommand(text) {
  const words = [];
  let word = null;
  let quote = null;
  for (const ch of text) {
    if (quote) {
      if (ch === quote) quote = null;
      else word += ch;
    } else if (ch === '"' || ch === "'") {
      quote = ch;
      word = word ?? '';
    } else if (/\s/.test(ch)) {
      if (word !== null) words.push(word);
      word = null;
    } else {
      word = (word ?? '') + ch;
    }
  }
  if (quote) throw new Error(`unbalanced quote in command: ${text}`);
  if (word !== null) words.push(word);
  if (words.length === 0) throw new Error('empty engine command');
  return words;
}

// Parses "Name=Value" into a UCI setoption line; a bare "Name" is a button.
function setoptionLine(setting) {
  const at = setting.indexOf('=');
  if (at < 0) return `setoption name ${setting.trim()}`;
  return `setoption name ${setting.slice(0, at).trim()} value ${setting.slice(at + 1).trim()}`;
}

class UciEngine {
  // command: the engine's command line; options: ["Name=Value", ...] sent after uciok; ownGroup:
  // the engine runs in a process group of its own, so a Ctrl-C at the terminal reaches only the
  // runner, which then ends the engine itself.
  constructor(command, { options = [], handshakeTimeoutMs = HANDSHAKE_TIMEOUT_MS, ownGroup = false } = {}) {
    this.command = command;
    this.ownGroup = ownGroup;
    this.argv = splitCommand(command);
    this.options = options;
    this.handshakeTimeoutMs = handshakeTimeoutMs;
    this.name = this.argv[0].split('/').pop();
    this.proc = null;
    this.alive = false;
    this.exitText = '';
    this.lastLines = [];
    this.waiter = null;
    this.buffer = '';
  }

  // Starts the process (again, if it died) and runs the handshake; throws EngineError.
  async start() {
    if (this.alive) return;
    this.buffer = '';
    this.exitText = '';
    const proc = spawn(this.argv[0], this.argv.slice(1), { stdio: ['pipe', 'pipe', 'ignore'], detached: this.ownGroup });
    this.proc = proc;
    this.alive = true;
    proc.stdout.setEncoding('utf8');
    proc.stdout.on('data', (chunk) => this.onData(chunk));
    proc.stdin.on('error', () => {});   // writes to a dead engine: its exit is reported instead
    proc.on('error', (err) => this.onExit(proc, `could not run: ${err.message}`));
    proc.on('exit', (code, signal) =>
      this.onExit(proc, signal ? `killed by signal ${signal}` : `exited with code ${code}`));

    this.send('uci');
    await this.waitFor((line) => {
      const id = /^id\s+name\s+(.+)$/.exec(line);
      if (id) this.name = id[1].trim();
      return line === 'uciok';
    }, this.handshakeTimeoutMs, 'uciok');
    for (const setting of this.options) this.send(setoptionLine(setting));
    await this.ready();
  }

  async ready() {
    this.send('isready');
    await this.waitFor((line) => line === 'readyok', this.handshakeTimeoutMs, 'readyok');
  }

  async newGame() {
    await this.start();
    this.send('ucinewgame');
    await this.ready();
  }

  send(line) {
    if (this.alive && this.proc.stdin.writable) this.proc.stdin.write(line + '\n');
  }

  // Sends the position and the go command and waits for "bestmove" at most timeoutMs.
  // Returns { move, elapsedMs, info } with the last depth and score reported; throws EngineError.
  async go(positionCommand, goCommand, timeoutMs) {
    const info = {};
    this.send(positionCommand);
    const started = process.hrtime.bigint();
    this.send(goCommand);
    const line = await this.waitFor((text) => {
      if (text.startsWith('info ')) readInfo(text, info);
      return /^bestmove(\s|$)/.test(text);
    }, timeoutMs, 'bestmove');
    const elapsedMs = Number(process.hrtime.bigint() - started) / 1e6;
    const words = line.split(/\s+/);
    return { move: words[1] ?? '', elapsedMs, info };
  }

  // After a search that ran out of time: asks for the move, then kills the engine if it stays mute.
  async abandonSearch() {
    if (!this.alive) return;
    this.send('stop');
    try {
      await this.waitFor((line) => /^bestmove(\s|$)/.test(line), STOP_GRACE_MS, 'bestmove after stop');
    } catch {
      this.kill();
    }
  }

  // Waits for the first line that matches; lines before it are consumed.
  waitFor(matches, timeoutMs, what) {
    if (!this.alive) return Promise.reject(new EngineError('exit', `engine is not running (${this.exitText})`));
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiter = null;
        reject(new EngineError('timeout', `no ${what} within ${Math.round(timeoutMs)} ms`));
      }, Math.max(0, timeoutMs));
      this.waiter = {
        matches,
        done: (line) => { clearTimeout(timer); this.waiter = null; resolve(line); },
        fail: (err) => { clearTimeout(timer); this.waiter = null; reject(err); },
      };
    });
  }

  onData(chunk) {
    this.buffer += chunk;
    let at;
    while ((at = this.buffer.indexOf('\n')) >= 0) {
      const line = this.buffer.slice(0, at).replace(/\r$/, '').trim();
      this.buffer = this.buffer.slice(at + 1);
      this.onLine(line);
    }
    if (this.buffer.length > MAX_LINE_BYTES) this.buffer = '';
  }

  onLine(line) {
    if (line === '') return;
    this.lastLines.push(line);
    if (this.lastLines.length > KEPT_LINES) this.lastLines.shift();
    if (this.waiter && this.waiter.matches(line)) this.waiter.done(line);
  }

  onExit(proc, text) {
    if (proc !== this.proc || !this.alive) return;
    this.alive = false;
    this.exitText = text;
    if (this.waiter) this.waiter.fail(new EngineError('exit', `engine ${text}`));
  }

  kill() {
    if (!this.proc) return;
    const proc = this.proc;
    if (this.alive) this.onExit(proc, 'killed by the runner');
    try { proc.kill('SIGKILL'); } catch { /* already gone */ }
  }

  // Asks the engine to quit, then kills it if it has not gone after a short while.
  async quit() {
    if (!this.alive) return;
    const proc = this.proc;
    this.send('quit');
    await new Promise((resolve) => {
      const timer = setTimeout(() => { this.kill(); resolve(); }, STOP_GRACE_MS);
      proc.once('exit', () => { clearTimeout(timer); resolve(); });
      if (!this.alive) { clearTimeout(timer); resolve(); }
    });
  }
}

// Keeps the depth, nodes, score and main line of an info line: score as { cp } or { mate }, the
// line as coordinate moves. A bound's score and line are not kept: they are not the search's answer.
function readInfo(line, info) {
  const depth = /\sdepth\s+(\d+)/.exec(line);
  if (depth) info.depth = Number(depth[1]);
  const nodes = /\snodes\s+(\d+)/.exec(line);
  if (nodes) info.nodes = Number(nodes[1]);
  const score = /\sscore\s+(cp|mate)\s+(-?\d+)/.exec(line);
  if (score && !/\s(lowerbound|upperbound)(\s|$)/.test(line)) {
    info.score = { [score[1]]: Number(score[2]) };
    const pv = /\spv\s+(.*)$/.exec(line);
    info.pv = pv ? pv[1].trim().split(/\s+/).filter(Boolean) : [];
  }
}

module.exports = { UciEngine, EngineError, splitCommand, setoptionLine, readInfo };
