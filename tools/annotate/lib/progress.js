// The progress of a long run on stderr: positions done, positions per second and the time left.
// On a terminal one line is rewritten every second; elsewhere a line is printed every 30 s.

function clock(seconds) {
  if (!Number.isFinite(seconds)) return '?';
  const s = Math.round(seconds);
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const two = (n) => String(n).padStart(2, '0');
  return h ? `${h}:${two(m)}:${two(s % 60)}` : `${m}:${two(s % 60)}`;
}

export class Progress {
  constructor(total, { quiet = false, stream = process.stderr } = {}) {
    this.total = total;
    this.done = 0;
    this.searched = 0;
    this.quiet = quiet;
    this.stream = stream;
    this.tty = Boolean(stream.isTTY);
    this.started = process.hrtime.bigint();
    this.shownAt = 0;
    this.shown = false;
  }

  seconds() {
    return Number(process.hrtime.bigint() - this.started) / 1e9;
  }

  // One position analysed.
  step() {
    this.done += 1;
    this.searched += 1;
    this.show();
  }

  // Positions given up (a game the engine failed on).
  skip(count) {
    this.done += count;
  }

  text() {
    const seconds = this.seconds();
    const rate = seconds > 0 ? this.searched / seconds : 0;
    const left = rate > 0 ? (this.total - this.done) / rate : Infinity;
    return `positions ${this.done}/${this.total}, ${rate.toFixed(1)}/s, ${clock(left)} left`;
  }

  show() {
    if (this.quiet) return;
    const seconds = this.seconds();
    if (seconds - this.shownAt < (this.tty ? 1 : 30)) return;
    this.shownAt = seconds;
    if (this.tty) {
      this.stream.write(`\r${this.text()}\x1b[K`);
      this.shown = true;
    } else {
      this.stream.write(`${this.text()}\n`);
    }
  }

  // Clears the terminal line before other output.
  clear() {
    if (this.shown) this.stream.write('\r\x1b[K');
    this.shown = false;
  }

  // ", N positions in S s (R per second)" for the closing line.
  rateText() {
    const seconds = this.seconds();
    if (this.searched === 0 || seconds <= 0) return '';
    return `; ${this.searched} positions in ${seconds.toFixed(1)} s (${(this.searched / seconds).toFixed(2)} per second)`;
  }
}
