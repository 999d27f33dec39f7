// tranko's engine in WebAssembly, for browsers and Node 18 and later.
//
//   const tranko = await load();
//   const { bytes, status } = tranko.convert(input, 'kam', 'utf8', { upper: true });
//
// convert gives the bytes the program writes and the status it exits with
// for the same file, and with { verbose: true } what -v adds: for each kind
// of problem up to five of the characters that made it and where the first
// is; guess what --guess prints; open a converter to feed in pieces, for
// input too large to hold twice.
import createTrankoCore from './tranko-core.mjs';
import wasmBase64 from './tranko-core-wasm.mjs';

const FLAGS = { upper: 1, lower: 2, ascii: 4, noPreamble: 8, bom: 16, translit: 32 };
// eol: every line end written as one kind.
const LINE_ENDS = { lf: 64, crlf: 128, cr: 256 };
// The options that are no flag of the engine: eol and fill take strings,
// verbose turns the problem finder on.
const VALUED = new Set(['eol', 'fill', 'verbose']);
// The kinds of problem in the order the engine keeps them and -v lists them.
const PROBLEM_KINDS = ['nonAlphabet', 'transliterated', 'filled', 'collisions', 'unconvertible', 'malformed'];
// How many characters -v names of each kind at most.
const NAMED = 5;
// Input goes into the module's memory this much at a time; the guess reads
// only the first 60000 bytes, so one piece holds all it needs.
const PIECE = 1 << 20;

export async function load() {
  // The engine's bytes handed over, so that its loader fetches nothing.
  const wasmBinary = Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0));
  const core = await createTrankoCore({ wasmBinary });
  const input = core._malloc(PIECE);
  const encoder = new TextEncoder();

  function withString(text, use) {
    const encoded = encoder.encode(text);
    const at = core._malloc(encoded.length + 1);
    core.HEAPU8.set(encoded, at);
    core.HEAPU8[at + encoded.length] = 0;
    try {
      return use(at);
    } finally {
      core._free(at);
    }
  }

  function openRaw(from, to, flags, fill = null, verbose = false) {
    const problems = verbose ? 1 : 0;
    return withString(from, (f) => withString(to, (t) => fill === null
      ? core._web_open(f, t, flags, 0, problems)
      : withString(fill, (text) => core._web_open(f, t, flags, text, problems))));
  }

  // What -v names of a kind: its characters by code point, or by the byte
  // they were read from (with the character that byte stands for, if any).
  function problemsOf(handle) {
    const found = [];
    PROBLEM_KINDS.forEach((kind, k) => {
      const count = core._web_problem(handle, k, 0);
      if (count === 0) return;
      const characters = [];
      for (let i = 0; i < Math.min(core._web_problem(handle, k, 3), NAMED); ++i) {
        const codePoint = core._web_problem_character(handle, k, i, 0) || null;
        const byte = core._web_problem_character(handle, k, i, 1);
        characters.push(byte >= 0
          ? { codePoint, byte, code: `byte 0x${byte.toString(16).toUpperCase().padStart(2, '0')}` }
          : { codePoint, byte: null, code: `U+${codePoint.toString(16).toUpperCase().padStart(4, '0')}` });
      }
      found.push({
        kind,
        count,
        line: core._web_problem(handle, k, 1),
        column: core._web_problem(handle, k, 2),
        characters,
        more: core._web_problem(handle, k, 4) !== 0,
      });
    });
    return found;
  }

  function known(name) {
    return name in FLAGS || VALUED.has(name);
  }

  // The one thing wrong with the arguments, as the Error says it.
  function check(from, to, options) {
    if (options === null || typeof options !== 'object') {
      throw new Error('the options must be an object');
    }
    for (const name of Object.keys(options)) {
      if (!known(name)) throw new Error(`unknown option: ${name}`);
    }
    if (options.eol !== undefined && !(options.eol in LINE_ENDS)) {
      throw new Error(`unknown line end (eol): ${options.eol}; lf, crlf or cr`);
    }
    if (options.fill !== undefined && typeof options.fill !== 'string') {
      throw new Error('the fill text (fill) must be a string');
    }
    for (const [page, role, probe] of [
      [from, 'input', () => openRaw(String(from), 'utf8', 0)],
      [to, 'output', () => openRaw('utf8', String(to), 0)],
    ]) {
      if (typeof page !== 'string') throw new Error(`the ${role} page must be a string`);
      const handle = probe();
      if (handle === 0) throw new Error(`unknown ${role} page: ${page}`);
      core._web_close(handle);
    }
    if (options.bom) throw new Error('a byte order mark (bom) needs UTF-8 output');
    if (options.fill !== undefined) {
      throw new Error('the fill text (fill) must be printable ASCII of at most 12 bytes');
    }
    throw new Error('out of memory');
  }

  function open(from, to, options = {}) {
    let flags = 0;
    for (const [name, bit] of Object.entries(FLAGS)) {
      if (options && options[name]) flags |= bit;
    }
    const valid = options && typeof options === 'object' &&
      Object.keys(options).every(known) &&
      (options.eol === undefined || options.eol in LINE_ENDS) &&
      (options.fill === undefined || typeof options.fill === 'string');
    if (valid && options.eol !== undefined) flags |= LINE_ENDS[options.eol];
    const handle = valid && typeof from === 'string' && typeof to === 'string'
      ? openRaw(from, to, flags, options.fill ?? null, Boolean(options.verbose)) : 0;
    if (handle === 0) check(from, to, options);

    let done = false;
    // Hands the output of the last call to take, copied out of the module.
    function passOn(status, take) {
      if (status === -1) throw new Error('out of memory');
      const size = core._web_output_size(handle);
      if (size > 0) {
        const at = core._web_output(handle);
        take(core.HEAPU8.slice(at, at + size));
      }
      return status;
    }
    return {
      // 0 while the conversion goes on, 2 when the guess failed (then only close).
      feed(bytes, take) {
        if (done) throw new Error('the converter has finished');
        for (let at = 0; at < bytes.length; at += PIECE) {
          const piece = bytes.subarray(at, Math.min(bytes.length, at + PIECE));
          core.HEAPU8.set(piece, input);
          const status = passOn(core._web_feed(handle, input, piece.length), take);
          if (status !== 0) {
            done = true;
            return status;
          }
        }
        return 0;
      },
      // The program's exit status: 0, 5, 6, or 2 for a failed guess.
      finish(take) {
        if (done) throw new Error('the converter has finished');
        done = true;
        return passOn(core._web_finish(handle), take);
      },
      counts() {
        return {
          nonAlphabet: core._web_count(handle, 0),
          collisions: core._web_count(handle, 1),
          unconvertible: core._web_count(handle, 2),
          transliterated: core._web_count(handle, 3),
          filled: core._web_count(handle, 4),
        };
      },
      // With verbose, for each kind of problem so far in the order -v lists
      // them: { kind, count, line, column, characters, more }, kind named
      // as in counts() (or 'malformed' for bytes that are no UTF-8), line
      // and column from 1, characters up to five { codePoint, byte, code }
      // (code as -v writes it: 'U+20AC' or 'byte 0xA4'), more when further
      // distinct characters were seen. Empty without verbose.
      problems() {
        return problemsOf(handle);
      },
      // The short name of the page read, the guessed one with auto; null
      // while it is not known or when the guess failed.
      inputPage() {
        const name = core._web_input_page(handle);
        return name === 0 ? null : core.UTF8ToString(name);
      },
      close() {
        core._web_close(handle);
      },
    };
  }

  function convert(bytes, from, to, options = {}) {
    if (!(bytes instanceof Uint8Array)) throw new Error('the bytes must be a Uint8Array');
    const converter = open(from, to, options);
    try {
      const pieces = [];
      const take = (piece) => pieces.push(piece);
      let status = converter.feed(bytes, take);
      if (status === 0) status = converter.finish(take);
      // A failed guess writes nothing, as the program creates nothing.
      const output = new Uint8Array(status === 2 ? 0 : pieces.reduce((n, p) => n + p.length, 0));
      if (status !== 2) {
        let at = 0;
        for (const piece of pieces) {
          output.set(piece, at);
          at += piece.length;
        }
      }
      return {
        bytes: output,
        status,
        counts: converter.counts(),
        problems: converter.problems(),
        inputPage: converter.inputPage(),
      };
    } finally {
      converter.close();
    }
  }

  function guess(bytes) {
    if (!(bytes instanceof Uint8Array)) throw new Error('the bytes must be a Uint8Array');
    const sample = bytes.subarray(0, PIECE);
    core.HEAPU8.set(sample, input);
    // A piece holds more than the guess reads: a cut sample still reads as
    // the start of a longer file.
    return core.UTF8ToString(core._tranko_guess(input, sample.length));
  }

  return { convert, guess, open, version: core.UTF8ToString(core._tranko_version()) };
}
