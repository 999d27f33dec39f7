// tranko-api.mjs against the native program: the same bytes and status for
// the shipped examples and for random inputs over every page pair and option
// set, the same guess, and Errors that name a wrong argument.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { inParallel, programConvert, programConvertAll, programGuess, sourceDir, webDir } from './program.mjs';

const { load } = await import(pathToFileURL(path.join(webDir, 'tranko-api.mjs')).href);
const tranko = await load();

const PAGES = ['tex', 'kam', 'pc2', 'il2', 'koi8', '5', 'cork', 'cp1250', 'macce', 'utf8', 'latex'];
const OPTIONS = ['upper', 'lower', 'ascii', 'noPreamble', 'bom'];

// Every set of options the output page takes: the byte order mark only with UTF-8.
function optionSets(to) {
  const sets = [];
  for (let bits = 0; bits < 1 << OPTIONS.length; ++bits) {
    const set = Object.fromEntries(OPTIONS.map((name, i) => [name, (bits & (1 << i)) !== 0]));
    if (set.bom && to !== 'utf8') continue;
    sets.push(set);
  }
  return sets;
}

function describe(name, from, to, options) {
  const on = Object.entries(options).filter(([, value]) => value !== false)
    .map(([option, value]) => (value === true ? option : `${option}=${JSON.stringify(value)}`));
  return `${name}: -i:${from} -o:${to} ${on.join(' ')}`;
}

// Converts with the module and the program, and gives the differences.
async function differences(cases) {
  const programs = await programConvertAll(cases);
  const found = [];
  cases.forEach(({ name, bytes, from, to, options }, i) => {
    const program = programs[i];
    const mine = tranko.convert(bytes, from, to, options);
    const what = describe(name, from, to, options);
    if (mine.status !== program.status) {
      found.push(`${what}: status ${mine.status}, program ${program.status}`);
    } else if (Buffer.compare(mine.bytes, program.bytes) !== 0) {
      found.push(`${what}: ${mine.bytes.length} bytes differ from the program's ${program.bytes.length}`);
    }
  });
  return found;
}

// A small generator from a start value, so that a failure can be repeated.
function generator(start) {
  let state = start >>> 0;
  return (limit) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return Math.floor((state / 2 ** 32) * limit);
  };
}

// Text-like random bytes: letters, spaces and line ends, bytes above 127 as
// single ones and as UTF-8 letters, and TeX accent commands.
const PIECES = ['a', 'e', 'Z', ' ', ' ', '\n', '\r\n', '\\v{c}', "\\'a", '{\\v Z}', '\\"u',
  '\\r u', '\\%', '{', '}', '\\', 'č', 'ř', 'Ů', 'ĺ', 'ô', '\u00a0'].map((piece) => new TextEncoder().encode(piece));

function randomText(next, size) {
  const bytes = new Uint8Array(size + 8);
  let at = 0;
  while (at < size) {
    if (next(3) === 0) {
      bytes[at++] = 128 + next(128);
    } else {
      const piece = PIECES[next(PIECES.length)];
      bytes.set(piece, at);
      at += piece.length;
    }
  }
  return bytes.subarray(0, size);
}

const start = Number(process.env.TRANKO_START ?? Date.now() % 1e9);

const examples = [
  ...readdirSync(path.join(sourceDir, 'examples')).filter((name) => name.startsWith('czech-slovak.')),
  ...readdirSync(path.join(sourceDir, 'examples/archive')).map((name) => `archive/${name}`),
].map((name) => ({ name, bytes: new Uint8Array(readFileSync(path.join(sourceDir, 'examples', name))) }));

// The page each example is in, by its name; the archive's as guessed.
function pageOf(name, bytes) {
  const named = name.match(/\.(page\d|cp1250|macce|utf8)\./);
  if (named) return named[1].replace('page', '');
  const guessed = tranko.guess(bytes);
  return guessed === 'ascii' ? 'utf8' : guessed;
}

test('the shipped examples convert as the program converts them, from their page and guessed, to every page with every option set', async () => {
  const cases = [];
  for (const { name, bytes } of examples) {
    for (const from of ['auto', pageOf(name, bytes)]) {
      for (const to of PAGES) {
        for (const options of optionSets(to)) cases.push({ name, bytes, from, to, options });
      }
    }
  }
  assert.deepEqual(await differences(cases), []);
});

test(`random inputs convert as the program converts them, over every page pair and option set (start value ${start})`, async () => {
  const next = generator(start);
  const cases = [];
  for (const from of [...PAGES, 'auto']) {
    for (const to of PAGES) {
      for (const options of optionSets(to)) {
        // Mostly short, now and then across a block of the converter.
        const size = next(8) === 0 ? 60000 + next(80000) : next(600);
        cases.push({ name: `random ${cases.length}`, bytes: randomText(next, size), from, to, options });
      }
    }
  }
  // Longer than one piece of the module's input buffer.
  const long = randomText(next, 2_500_000);
  for (const to of ['utf8', 'tex', 'kam']) cases.push({ name: 'random long', bytes: long, from: 'il2', to, options: {} });
  assert.deepEqual(await differences(cases), []);
});

// Characters the output pages lack, and line ends of every kind.
const LACKING = ['„', '“', '…', '–', '€', 'ł', 'ő', 'ß', 'Ø', '©', '中', '😀', '\u00a0', '\r', '\n', '\r\n']
  .map((piece) => new TextEncoder().encode(piece));

test(`translit, fill and eol convert as the program's -t, --fill and --eol (start value ${start})`, async () => {
  const next = generator(start + 1);
  const texts = [2000, 60000 + next(9), 130000].map((size) => {
    const bytes = randomText(next, size);
    for (let i = 0; i < size / 20; ++i) {
      const piece = LACKING[next(LACKING.length)];
      const at = next(size - 8);
      bytes.set(piece, at);
    }
    return bytes;
  });
  const sets = [{ translit: true }, { fill: '*' }, { fill: '' }, { translit: true, fill: '#' },
    { eol: 'lf' }, { eol: 'crlf' }, { eol: 'cr' }, { translit: true, eol: 'crlf', upper: true }];
  const cases = [];
  texts.forEach((bytes, t) => {
    for (const [from, to] of [['utf8', 'il2'], ['utf8', 'kam'], ['utf8', 'tex'], ['utf8', 'cork'],
      ['il2', 'utf8'], ['tex', 'utf8'], ['cp1250', 'pc2']]) {
      for (const options of sets) cases.push({ name: `text ${t}`, bytes, from, to, options });
    }
  });
  assert.deepEqual(await differences(cases), []);
  // ISO 8859-2 has ł, not the quotes and the dash.
  const counted = tranko.convert(new TextEncoder().encode('„a“ – ł'), 'utf8', 'il2', { translit: true });
  assert.equal(counted.status, 5);
  assert.equal(counted.counts.transliterated, 3);
  assert.deepEqual([...counted.bytes], [...new TextEncoder().encode(',,a" - '), 0xb3]);
  assert.throws(() => tranko.convert(new Uint8Array(), 'utf8', 'il2', { eol: 'dos' }), /line end/);
  assert.throws(() => tranko.convert(new Uint8Array(), 'utf8', 'il2', { fill: '\u0161' }), /fill/);
});

// The headings of the program's -v lines, by the module's kind.
const KIND_HEADINGS = {
  nonAlphabet: 'Non-alphabet characters',
  transliterated: 'Written as the nearest the page has',
  filled: 'Written as the fill text',
  collisions: 'Looking like letters of the output page',
  unconvertible: 'Lacking in the output page',
  malformed: 'Malformed UTF-8',
};
const PROBLEM_LINE = /^(.*?): (.*); first at line (\d+), column (\d+)$/;
// A named character as the program writes it, the character shown before
// its code or not: only the code is compared.
const CODE = /(U\+[0-9A-F]{4,6}|byte 0x[0-9A-F]{2}|\.\.\.)(?=, |$)/g;

function programProblems(messages) {
  return messages.map((line) => line.match(PROBLEM_LINE)).filter(Boolean)
    .map(([, heading, names, line, column]) => `${heading}: ${names.match(CODE).join(', ')}; ${line}:${column}`);
}

function moduleProblems(problems) {
  return problems.map(({ kind, characters, more, line, column }) =>
    `${KIND_HEADINGS[kind]}: ${[...characters.map(({ code }) => code), ...(more ? ['...'] : [])].join(', ')}; ${line}:${column}`);
}

test(`verbose names the characters of each kind and where the first is, as the program's -v (start value ${start})`, async () => {
  const next = generator(start + 2);
  // Lacking characters, line ends of every kind, malformed UTF-8 and high
  // bytes, once within a block and once across blocks.
  const texts = [3000, 140000].map((size) => {
    const bytes = randomText(next, size);
    for (let i = 0; i < size / 40; ++i) bytes.set(LACKING[next(LACKING.length)], next(size - 8));
    return bytes;
  });
  const sets = [{ verbose: true }, { verbose: true, translit: true }, { verbose: true, fill: '*' },
    { verbose: true, ascii: true, eol: 'crlf' }];
  const cases = [];
  texts.forEach((bytes, t) => {
    for (const [from, to] of [['utf8', 'il2'], ['utf8', 'kam'], ['utf8', 'tex'], ['utf8', 'koi8'],
      ['il2', 'kam'], ['kam', 'utf8'], ['tex', 'cp1250'], ['cp1250', 'macce'], ['utf8', 'latex'],
      ['latex', 'il2'], ['auto', 'pc2']]) {
      for (const options of sets) cases.push({ name: `text ${t}`, bytes, from, to, options });
    }
  });
  const programs = await programConvertAll(cases);
  const found = [];
  cases.forEach(({ name, bytes, from, to, options }, i) => {
    const mine = tranko.convert(bytes, from, to, options);
    const what = describe(name, from, to, options);
    if (mine.status !== programs[i].status || Buffer.compare(mine.bytes, programs[i].bytes) !== 0) {
      found.push(`${what}: the output differs from the program's`);
    }
    const [have, want] = [moduleProblems(mine.problems), programProblems(programs[i].messages)];
    if (have.join('\n') !== want.join('\n')) found.push(`${what}:\n  ${have.join('\n  ')}\nprogram:\n  ${want.join('\n  ')}`);
  });
  assert.deepEqual(found, []);
  // The cases name characters of every kind, more than five of some.
  const kinds = new Set(cases.flatMap((c) => tranko.convert(c.bytes, c.from, c.to, c.options).problems)
    .flatMap(({ kind, more }) => (more ? [kind, `${kind}+`] : [kind])));
  for (const kind of [...Object.keys(KIND_HEADINGS), 'unconvertible+']) assert.ok(kinds.has(kind), kind);

  // One of each, checked by hand: the euro sign lacking in ISO 8859-2 after
  // a CR LF, a byte of Kamenicky, a malformed byte; none without verbose.
  const euro = tranko.convert(new TextEncoder().encode('ab\r\ncd € x\n'), 'utf8', 'il2', { verbose: true });
  assert.deepEqual(euro.problems, [{ kind: 'unconvertible', count: 1, line: 2, column: 4, more: false,
    characters: [{ codePoint: 0x20ac, byte: null, code: 'U+20AC' }] }]);
  const kam = tranko.convert(new Uint8Array([0x61, 0x0a, 0x0a, 0x20, 0xb0, 0xb0]), 'kam', 'il2', { verbose: true });
  assert.deepEqual(kam.problems.map(({ kind, line, column, characters }) => [kind, line, column, characters.map(({ code }) => code)]),
    [['nonAlphabet', 3, 2, ['byte 0xB0']]]);
  const malformed = tranko.convert(new Uint8Array([0x61, 0xff]), 'utf8', 'il2', { verbose: true });
  assert.deepEqual(malformed.problems.find(({ kind }) => kind === 'malformed').characters, [{ codePoint: null, byte: 0xff, code: 'byte 0xFF' }]);
  assert.deepEqual(tranko.convert(new Uint8Array([0x61, 0xff]), 'utf8', 'il2').problems, []);
});

test(`guess names what the program's --guess names (start value ${start})`, async () => {
  const next = generator(start + 1);
  const inputs = [
    ...examples,
    { name: 'empty', bytes: new Uint8Array() },
    ...Array.from({ length: 40 }, (_, i) => ({ name: `random ${i}`, bytes: randomText(next, next(2) ? next(200) : next(100000)) })),
  ];
  const found = await inParallel(inputs.map(({ name, bytes }) => async () => {
    const program = await programGuess(bytes);
    const mine = tranko.guess(bytes);
    return mine === program ? null : `${name}: ${mine}, program ${program}`;
  }));
  assert.deepEqual(found.filter((f) => f !== null), []);
});

test('convert gives the counts and the page it read, or none when the guess fails', async () => {
  const letter = examples.find(({ name }) => name === 'archive/dopis.txt').bytes;
  assert.equal(tranko.convert(letter, 'auto', 'utf8').inputPage, 'kam');
  assert.equal(tranko.convert(letter, '1', 'utf8').inputPage, 'kam');
  // The euro sign is not in ISO 8859-2.
  const euro = tranko.convert(new TextEncoder().encode('cena 5 €\n'), 'utf8', 'il2');
  assert.deepEqual([euro.status, euro.counts.unconvertible], [6, 1]);
  // A Kamenicky letter and an ISO 8859-2 one, over and over: no one page.
  const latin2 = examples.find(({ name }) => name === 'archive/list.txt').bytes;
  const mixed = Buffer.concat(Array(40).fill([letter, latin2]).flat());
  const failed = tranko.convert(mixed, 'auto', 'utf8');
  assert.deepEqual([failed.status, failed.bytes.length, failed.inputPage], [2, 0, null]);
  assert.equal((await programConvert(mixed, 'auto', 'utf8', {})).status, 2);
  const version = readFileSync(path.join(sourceDir, 'CMakeLists.txt'), 'utf8').match(/VERSION (\d+\.\d+\.\d+)/)[1];
  assert.equal(tranko.version, version);
});

test('a wrong page or option throws an Error that names it', () => {
  const bytes = new Uint8Array([0x61]);
  for (const [from, to, options, message] of [
    ['kam', 'utf9', {}, /output page: utf9/],
    ['auto', 'auto', {}, /output page: auto/],
    ['7', 'utf8', {}, /input page: 7/],
    ['kam', 'utf8', { upcase: true }, /option: upcase/],
    ['kam', 'il2', { bom: true }, /byte order mark/],
  ]) {
    assert.throws(() => tranko.convert(bytes, from, to, options), message);
  }
});
