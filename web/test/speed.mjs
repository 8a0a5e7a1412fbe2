// The module's speed on the corpus, as vuepage-bench measures the native build: each file
// run to its end, every pause answered with Space, start-up included; MB are 10^6 of the
// bytes before the first Ctrl-Z. A tool that prints figures, not a test.
// Usage: node speed.mjs PAGE_FOLDER [MIN_SECONDS]
import fs from "node:fs";
import path from "node:path";
import { corpusFiles, loadModule, putFile } from "./run_support.mjs";

const module = await loadModule(process.argv[2]);
const minSeconds = Number(process.argv[3] || 0.3);
let totalBytes = 0;
let totalSeconds = 0;
for (const file of corpusFiles()) {
  const bytes = fs.readFileSync(file);
  const shown = bytes.includes(0x1a) ? bytes.indexOf(0x1a) : bytes.length;
  const name = putFile(module, file);
  // As many answers as the file has pauses, so that the page's side costs what it does.
  const waits = module.run({ words: ["--", name], keys: Array(1000).fill("SPACE"), typed: [] });
  const keys = Array(waits.keyWaits).fill("SPACE");
  let runs = 0;
  const start = process.hrtime.bigint();
  let seconds = 0;
  do {
    module.run({ words: ["--", name], keys, typed: [] });
    ++runs;
    seconds = Number(process.hrtime.bigint() - start) / 1e9;
  } while (seconds < minSeconds);
  totalBytes += shown;
  totalSeconds += seconds / runs;
  console.log(`${path.basename(file).padEnd(40)} ${String(shown).padStart(8)} ` +
    `${((shown * runs) / seconds / 1e6).toFixed(2).padStart(8)} MB/s`);
}
console.log(`corpus: ${totalBytes} bytes, ${(totalBytes / totalSeconds / 1e6).toFixed(2)} MB/s`);
