// Writes the compiled engine as an ES module of its bytes in base64, so that
// the browser module hands them to the engine's loader and nothing is fetched:
//   node embed-wasm.mjs tranko-core.wasm tranko-core-wasm.mjs
import { readFileSync, writeFileSync } from 'node:fs';

const [input, output] = process.argv.slice(2);
const base64 = readFileSync(input).toString('base64');
writeFileSync(output, `// Generated from ${input.split('/').pop()} by embed-wasm.mjs.\nexport default '${base64}';\n`);
