// The screen cases of tests/cases that a page can run: program cases on the PC's own screen,
// their settings as vuepage-pc's words, their input as the file's bytes
// (tests/cases/README.md gives the language).
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const folder = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../tests/cases");

// The options a page's run takes as vuepage-pc does, and whether each takes a value; a case
// with any other (a start screen, a cursor, standard output to a file) is not for the page.
const pageOptions = new Map([
  ["--keys", true], ["--rows", true], ["--columns", true], ["--mode", true],
  ["--type-ahead", true], ["--ctrl-c-after", true], ["--break-after", true],
  ["--fail-open", true], ["--fail-read", true], ["--fail-write", true], ["--line-ends", true],
  ["--lf-as-crlf", false], ["--no-ansi", false], ["--bright-backgrounds", false],
]);

const escapes = { e: 0x1b, r: 0x0d, n: 0x0a, t: 0x09, b: 0x08, a: 0x07, "\\": 0x5c };

// One escape or byte at `at`: [byte, length].
function byteAt(text, at) {
  if (text[at] !== "\\") return [text.charCodeAt(at) & 0xff, 1];
  if (text[at + 1] === "x") return [parseInt(text.slice(at + 2, at + 4), 16), 4];
  return [escapes[text[at + 1]], 2];
}

export function inputBytes(text) {
  const bytes = [];
  for (let at = 0; at < text.length;) {
    const repeat = /^\\\*(\d+)/.exec(text.slice(at));
    const count = repeat ? Number(repeat[1]) : 1;
    if (repeat) at += repeat[0].length;
    const [byte, length] = byteAt(text, at);
    for (let i = 0; i < count; ++i) bytes.push(byte);
    at += length;
  }
  return Buffer.from(bytes);
}

function numbered(count) {
  let text = "";
  for (let i = 1; i <= count; ++i) text += `L${String(i).padStart(2, "0")}\r\n`;
  return Buffer.from(text, "latin1");
}

// The words as the page's run takes them: options, the keys apart, then the DOS arguments.
function pageRun(words) {
  const options = ["--line-ends", "dos"];
  let keys = [];
  let at = 0;
  for (; at < words.length && words[at].startsWith("--") && words[at] !== "--"; ++at) {
    if (!pageOptions.has(words[at])) return null;
    if (words[at] === "--keys") keys = words[++at].split(",").filter((key) => key !== "");
    else if (pageOptions.get(words[at])) options.push(words[at], words[++at]);
    else options.push(words[at]);
  }
  if (words[at] === "--") ++at;
  const args = at < words.length || words.includes("--") ? words.slice(at) : ["ART.ANS"];
  return { options, keys, args };
}

// Each case as {name, options, keys, args, input}; a case with several checkpoints is taken
// with the settings and input of its last.
export function screenCases() {
  const cases = [];
  for (const file of fs.readdirSync(folder).filter((name) => name.endsWith(".case")).sort()) {
    let defaults = [];
    let current = null;
    let fileSkipped = false;
    const finish = () => {
      if (!current || current.skip || fileSkipped) return;
      const run = pageRun([...defaults, ...current.words]);
      if (run) cases.push({ name: `${file} ${current.name}`, input: Buffer.concat(current.input), ...run });
    };
    for (const line of fs.readFileSync(path.join(folder, file), "latin1").split(/\r?\n/)) {
      const text = line.replace(/^\s+/, "");
      const [word] = text.split(" ", 1);
      const value = text.slice(word.length + 1);
      if (word === "case") {
        finish();
        current = { name: value, words: [], input: [], skip: false };
      } else if (word === "pc") {
        (current ? current.words : defaults).push(...value.split(" ").filter((w) => w !== ""));
      } else if (current && word === "input") {
        current.input.push(inputBytes(value));
      } else if (current && word === "numbered") {
        current.input.push(numbered(Number(value)));
      } else if (word === "start" || (word === "run" && value === "driver")) {
        if (current) current.skip = true;
        else fileSkipped = true;
      }
    }
    finish();
  }
  return cases;
}
