// The native program, run on bytes through standard input and output, a few
// at a time; and the places of the built page and of the program.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const webDir = process.env.TRANKO_WEB_DIR || path.join(sourceDir, 'build/web');
export const programPath = process.env.TRANKO_PROGRAM || path.join(sourceDir, 'build/release/tranko');

if (!existsSync(programPath)) {
  throw new Error(`${programPath} is missing: build the release preset first`);
}

const OPTION_LETTERS = { upper: '-u', lower: '-l', ascii: '-a', noPreamble: '-n', bom: '-b', translit: '-t', verbose: '-v' };

function run(args, input) {
  return new Promise((resolve, reject) => {
    const child = spawn(programPath, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    const out = [];
    const err = [];
    child.stdout.on('data', (piece) => out.push(piece));
    child.stderr.on('data', (piece) => err.push(piece));
    child.on('error', reject);
    child.on('close', (status) =>
      resolve({ status, stdout: Buffer.concat(out), stderr: Buffer.concat(err).toString() }));
    child.stdin.on('error', () => {}); // the program may stop reading early
    child.stdin.end(input);
  });
}

// The program's output and exit status for each case { bytes, from, to,
// options }, as `tranko -i -o - < in > out`, and with options.verbose the
// lines it writes to standard error. The runs go through a few shell
// scripts in a scratch directory, since starting a shell per run from Node
// costs far more than the run.
export async function programConvertAll(cases) {
  const scratch = mkdtempSync(path.join(tmpdir(), 'tranko-web-test-'));
  try {
    const inputs = new Map();
    const lines = cases.map(({ bytes, from, to, options }, i) => {
      if (!inputs.has(bytes)) {
        inputs.set(bytes, `in${inputs.size}`);
        writeFileSync(path.join(scratch, inputs.get(bytes)), bytes);
      }
      const letters = Object.keys(options).filter((name) => options[name] !== false).map((name) =>
        name === 'eol' ? `--eol=${options.eol}` : name === 'fill' ? `'--fill=${options.fill}'` : OPTION_LETTERS[name]);
      const messages = options.verbose ? `err${i}` : '/dev/null';
      return `"$T" -i:${from} -o:${to} ${letters.join(' ')} - < ${inputs.get(bytes)} > out${i} 2>${messages}; echo $? > status${i}`;
    });
    const workers = Math.min(availableParallelism(), 16);
    await Promise.all(Array.from({ length: workers }, (_, w) => {
      // A file, since one argument may not exceed 128 KiB and a script of
      // thousands of runs does.
      const script = `script${w}`;
      writeFileSync(path.join(scratch, script), `${lines.filter((_, i) => i % workers === w).join('\n')}\n`);
      return new Promise((resolve, reject) => {
        const shell = spawn('sh', [script], { cwd: scratch, env: { ...process.env, T: programPath }, stdio: 'inherit' });
        shell.on('error', reject);
        shell.on('close', (status) => (status === 0 ? resolve() : reject(new Error(`the runs' script stopped with ${status}`))));
      });
    }));
    return cases.map(({ options }, i) => ({
      status: Number(readFileSync(path.join(scratch, `status${i}`), 'utf8')),
      bytes: new Uint8Array(readFileSync(path.join(scratch, `out${i}`))),
      messages: options.verbose ? readFileSync(path.join(scratch, `err${i}`), 'utf8').split('\r\n') : null,
    }));
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

// The program's output and exit status for bytes, as `tranko -i -o - < in`.
export async function programConvert(bytes, from, to, options) {
  return (await programConvertAll([{ bytes, from, to, options }]))[0];
}

// What `tranko --guess -` names for bytes.
export async function programGuess(bytes) {
  const { stdout } = await run(['--guess', '-'], bytes);
  return stdout.toString().replace(/^-: /, '').trim();
}

// Runs the jobs, a few at a time, and gives their results in order.
export async function inParallel(jobs) {
  const results = new Array(jobs.length);
  let next = 0;
  async function worker() {
    while (next < jobs.length) {
      const i = next++;
      results[i] = await jobs[i]();
    }
  }
  await Promise.all(Array.from({ length: Math.min(availableParallelism(), 16) }, worker));
  return results;
}
