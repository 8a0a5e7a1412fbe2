// What the web tests share: where the corpus, vuepage-pc and the page are, vuepage-pc's
// screens of a run, and the module loaded in node.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

// Real art is not part of the project: it lies beside the repository, as for the corpus
// tests of the normal build, or where VUEPAGE_CORPUS says.
export function corpusFiles() {
  const folder = process.env.VUEPAGE_CORPUS || path.join(repository, "../shared/corpus");
  if (!fs.existsSync(folder)) {
    console.log(`no art corpus at ${folder}: its files are not compared (set VUEPAGE_CORPUS)`);
    return [];
  }
  return fs.readdirSync(folder).filter((name) => name !== "MANIFEST.tsv").sort()
    .map((name) => path.join(folder, name));
}

export const vuepagePc = process.env.VUEPAGE_PC || path.join(repository, "build/apps/vuepage-pc");

// vuepage-pc's screens of a headless run in `folder` with the DOS arguments `args`, in the
// given snapshot form, in order.
export function nativeRun(folder, options, args, keys, format = "cells") {
  const words = ["--snapshot", format, "--files", folder, ...options];
  if (keys.length) words.push("--keys", keys.join(","));
  let output;
  try {
    output = execFileSync(vuepagePc, [...words, "--", ...args], { encoding: "latin1", stdio: "pipe" });
  } catch (error) {
    if (typeof error.status !== "number") throw error;
    output = error.stdout;
  }
  return output.split(/^screen \d+ (?:pause|end)\n/m).slice(1);
}

// The page's module, loaded as the page loads it, with the file in its folder.
export async function loadModule(page) {
  const require = createRequire(import.meta.url);
  const module = await require(path.resolve(page, "vuepage-module.js"))();
  module.FS.mkdirTree(module.filesFolder());
  return module;
}

export function putFile(module, file, name = path.basename(file)) {
  module.FS.writeFile(`${module.filesFolder()}/${name}`, fs.readFileSync(file));
  return name;
}

// Counts checks and failures, and reports them as a test runner would.
export function checker(title) {
  let checks = 0;
  const failures = [];
  return {
    equal(actual, expected, what) {
      ++checks;
      if (actual !== expected) {
        failures.push(`${what}\n  expected: ${String(expected).slice(0, 400)}` +
          `\n  actual:   ${String(actual).slice(0, 400)}`);
      }
    },
    finish() {
      for (const failure of failures) console.error(`FAIL ${failure}`);
      console.log(`${title}: ${checks - failures.length} of ${checks} checks passed`);
      process.exitCode = failures.length ? 1 : 0;
    },
  };
}
