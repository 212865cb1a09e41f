'use strict';
// A small command-line reader: "--name value" options (some repeatable), flags, positionals.

// flags: { name: { kind: 'value' | 'list' | 'flag' } }. Returns { options, positionals };
// throws on an unknown option or a missing value.
function parseArgs(argv, flags) {
  const options = {};
  const positionals = [];
  for (let i = 0; i < argv.length; i += 1) {
    const word = argv[i];
    if (!word.startsWith('--') || word === '--') {
      positionals.push(word);
      continue;
    }
    let name = word.slice(2);
    let value = null;
    const eq = name.indexOf('=');
    if (eq >= 0) {
      value = name.slice(eq + 1);
      name = name.slice(0, eq);
    }
    const entry = flags[name];
    if (!entry) throw new Error(`unknown option --${name}`);
    if (entry.kind === 'flag') {
      options[name] = true;
      continue;
    }
    if (value === null) {
      if (i + 1 >= argv.length) throw new Error(`--${name} needs a value`);
      value = argv[++i];
    }
    if (entry.kind === 'list') (options[name] ??= []).push(value);
    else options[name] = value;
  }
  return { options, positionals };
}

// A whole number within [min, max], or the error that names the option.
function integerOption(text, name, min, max) {
  if (!/^\d+$/.test(String(text))) throw new Error(`--${name} needs a whole number, not "${text}"`);
  const value = Number(text);
  if (value < min || value > max) throw new Error(`--${name} must be between ${min} and ${max}`);
  return value;
}

// "SECONDS+INC" (both may have decimals; "+INC" optional) into milliseconds.
function parseTimeControl(text) {
  const match = /^(\d+(?:\.\d+)?)(?:\+(\d+(?:\.\d+)?))?$/.exec(String(text));
  if (!match) throw new Error(`--tc needs SECONDS+INC (e.g. 5+0.1), not "${text}"`);
  const baseMs = Math.round(Number(match[1]) * 1000);
  const incMs = Math.round(Number(match[2] ?? 0) * 1000);
  if (baseMs <= 0) throw new Error('--tc needs a positive time');
  return { baseMs, incMs };
}

module.exports = { parseArgs, integerOption, parseTimeControl };
