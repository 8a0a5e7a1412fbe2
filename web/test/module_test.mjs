// The page's module against vuepage-pc: the screen the module reaches at each key wait,
// replayed as the page replays it (from the start, with the keys given so far), is
// vuepage-pc's --snapshot cells of the same run. Usage: node module_test.mjs PAGE_FOLDER
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { checker, corpusFiles, loadModule, nativeRun, putFile } from "./run_support.mjs";
import { screenCases } from "./screen_cases.mjs";

const page = process.argv[2];
const module = await loadModule(page);
const check = checker("module test");
const mostPages = 200;

// The page's way: one replay per key, each stopping at the next key wait or the end.
function pageScreens(words, keys) {
  const screens = [];
  for (let given = 0; given <= keys.length && given <= mostPages; ++given) {
    const report = module.run({ words, keys: keys.slice(0, given), typed: [], stopAfter: null });
    if (report.state === "failed") throw new Error(`${words.join(" ")}: ${report.error}`);
    screens.push(module.cellsAt(-1));
    if (report.state !== "waiting") break;
  }
  return screens;
}

// The module's screens, replayed and in one run, against vuepage-pc's of the same run in
// `folder`, whose file the module holds too.
function compareRun(folder, options, args, keys, what) {
  const words = [...options, "--", ...args];
  const screens = pageScreens(words, keys);
  const given = keys.slice(0, screens.length - 1);
  const native = nativeRun(folder, options, args, given);
  check.equal(screens.length, native.length, `${what}: screens`);
  screens.forEach((screen, i) => check.equal(screen, native[i], `${what}: screen ${i + 1}`));
  // One run with every key keeps each key wait's screen as it passes.
  module.run({ words, keys: given, typed: [] });
  for (let i = 0; i + 1 < screens.length; ++i) {
    check.equal(module.cellsAt(i), native[i], `${what}: key wait ${i + 1} in one run`);
  }
}

function compareFile(file, options, key, what) {
  const name = putFile(module, file);
  compareRun(path.dirname(file), options, [name], Array(mostPages).fill(key), what);
}

// The PC's settings the page offers, each on every file.
const settings = [
  { words: [], key: "SPACE" },
  { words: ["--rows", "50"], key: "SPACE" },
  { words: ["--mode", "01"], key: "ENTER" },
  { words: ["--line-ends", "crlf", "--sauce"], key: "SPACE" },
  { words: ["--line-ends", "dos"], key: "SPACE" },
];
const corpus = corpusFiles();
for (const file of corpus) {
  for (const { words, key } of settings) compareFile(file, words, key, `${file} ${words.join(" ")}`);
  compareFile(file, [], "ESC", `${file} ESC`);
}

// The screen cases a page can run: each case's file, settings and keys.
const caseFolder = fs.mkdtempSync(path.join(os.tmpdir(), "vuepage-cases-"));
try {
  const cases = screenCases();
  console.log(`${cases.length} screen cases`);
  for (const { name, options, keys, args, input } of cases) {
    fs.rmSync(path.join(caseFolder, "ART.ANS"), { force: true });
    fs.writeFileSync(path.join(caseFolder, "ART.ANS"), input);
    module.FS.writeFile(`${module.filesFolder()}/ART.ANS`, input);
    compareRun(caseFolder, options, args, keys, name);
  }
} finally {
  fs.rmSync(caseFolder, { recursive: true, force: true });
}

// A key typed while output streams reaches the PC at its byte, as --ctrl-c-after and
// --break-after give it.
for (const file of corpus.slice(0, 6)) {
  const name = putFile(module, file);
  for (const [key, option] of [["CTRL-C", "--ctrl-c-after"], ["BREAK", "--break-after"]]) {
    for (const after of [1, 700, 2500]) {
      module.run({ words: ["--", name], keys: [], typed: [{ after, key }] });
      const native = nativeRun(path.dirname(file), [option, String(after)], [name], []);
      check.equal(module.cellsAt(-1), native[native.length - 1], `${file} ${key} after ${after}`);
    }
  }
}

// Output paced by a line's speed stops at a byte and goes on from there to the same screen.
for (const file of corpus.slice(0, 3)) {
  const name = putFile(module, file);
  const whole = module.run({ words: ["--", name], keys: [], typed: [] });
  const end = module.cellsAt(-1);
  for (const stopAfter of [1, 100, 1000]) {
    const stopped = module.run({ words: ["--", name], keys: [], typed: [], stopAfter });
    check.equal(stopped.outputBytes, Math.min(stopAfter, whole.outputBytes), `${file} stop`);
  }
  module.run({ words: ["--", name], keys: [], typed: [], stopAfter: whole.outputBytes + 1 });
  check.equal(module.cellsAt(-1), end, `${file}: a stop past the wait`);
}

// Settings and keys that cannot be taken fail the run with vuepage-pc's own message.
for (const [request, message] of [
  [{ words: ["--rows", "0", "--", "X"], keys: [] }, "--rows"],
  [{ words: ["--", "X"], keys: ["NOKEY"] }, "NOKEY"],
  [{ words: ["--break-after", "0", "--", "X"], keys: [] }, "--break-after"],
]) {
  const report = module.run({ typed: [], ...request });
  check.equal(report.state, "failed", `refused: ${message}`);
  check.equal(report.error.includes(message), true, `the message names ${message}`);
}
// The blink phases of a VGA's 70 Hz clock: 130 ms is frame 9 (cursor off, text on), 360 ms
// frame 25 (both off), 0 ms both on. Off, the picture is the PNG's: no cursor, text shown.
{
  module.FS.writeFile(`${module.filesFolder()}/BLINK.ANS`, Buffer.from("\x1b[5;31mX\x1b[0m\r\n"));
  module.run({ words: ["--", "BLINK.ANS"], keys: [], typed: [] });
  const pixels = (ms, blinking) => Buffer.from(module.picture(ms, blinking).pixels).toString("hex");
  const still = pixels(0, false);
  check.equal(pixels(130, true), still, "cursor off, text on: the still picture");
  check.equal(pixels(0, true) !== still, true, "the cursor shows at frame 0");
  check.equal(pixels(360, true) !== still && pixels(360, true) !== pixels(0, true), true,
    "blinking text hides at frame 25");
  module.run({ words: ["--bright-backgrounds", "--", "BLINK.ANS"], keys: [], typed: [] });
  check.equal(pixels(360, true), pixels(0, false),
    "with bright backgrounds nothing but the cursor blinks");
}

// Every key name the page's scripts give is one the module takes.
const pageKeys = ["SPACE", "ESC", "ENTER", "TAB", "BACKSPACE", "UP", "DOWN", "LEFT", "RIGHT",
  "HOME", "END", "PGUP", "PGDN", "INS", "DEL", "COMMA", "F1", "F12", "CTRL-C", "ALT-X", "ALT-7",
  "SHIFT-TAB", "BREAK", "a", "Z", "~", "!"];
for (const key of pageKeys) {
  const report = module.run({ words: ["--", "X"], keys: [key], typed: [{ after: 1, key }] });
  check.equal(report.error, "", `the key ${key}`);
}
check.finish();
