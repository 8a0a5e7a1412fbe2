// The page's own scripts in node: the URL's settings and the options they become, the DOS
// name of a file, and key events as key names.
import { createRequire } from "node:module";
import { checker } from "./run_support.mjs";

const require = createRequire(import.meta.url);
const settings = require("../page/settings.js");
const keys = require("../page/keys.js");
const check = checker("page scripts test");

const queries = [
  ["", ["--rows", "25", "--", "A.ANS"], ""],
  ["rows=50&forty=on&bright=on&cell=9&sauce=on&line-ends=crlf",
    ["--rows", "50", "--mode", "01", "--bright-backgrounds", "--cell-width", "9", "--sauce",
      "--line-ends", "crlf", "--", "A.ANS"],
    "rows=50&forty=on&bright=on&cell=9&sauce=on&line-ends=crlf"],
  ["line-ends=dos", ["--rows", "25", "--line-ends", "dos", "--", "A.ANS"], "line-ends=dos"],
  ["rows=0&bps=-5&scale=99&cell=10&line-ends=unix", ["--rows", "25", "--", "A.ANS"], ""],
  ["rows=300&bps=2400x", ["--rows", "25", "--", "A.ANS"], ""],
  ["bps=2400&blink=off&scale=2", ["--rows", "25", "--", "A.ANS"], "bps=2400&blink=off&scale=2"],
];
for (const [query, words, back] of queries) {
  const taken = settings.fromQuery(query);
  check.equal(JSON.stringify(settings.optionWords(taken, "A.ANS")), JSON.stringify(words),
    `options of '${query}'`);
  check.equal(settings.toQuery(taken, null), back, `the address of '${query}'`);
}

for (const [name, dos] of [["WELCOME.ANS", "WELCOME.ANS"], ["/art/my file.ans", "my_file.ans"],
  ["C:\\ART\\X.NFO", "X.NFO"], ["", "ART.ANS"], ["a".repeat(100), "a".repeat(64)],
  ["--help", "--help"]]) {
  check.equal(settings.dosName(name), dos, `the DOS name of '${name}'`);
}

const events = [
  [{ key: " " }, "SPACE"], [{ key: "Escape" }, "ESC"], [{ key: "Enter" }, "ENTER"],
  [{ key: "a" }, "a"], [{ key: "A", shiftKey: true }, "A"], [{ key: "ArrowDown" }, "DOWN"],
  [{ key: "PageDown" }, "PGDN"], [{ key: "F1" }, "F1"], [{ key: "F12" }, "F12"],
  [{ key: "c", ctrlKey: true }, "CTRL-C"], [{ key: "Pause", ctrlKey: true }, "BREAK"],
  [{ key: "Cancel", ctrlKey: true }, "BREAK"], [{ key: "x", altKey: true }, "ALT-X"],
  [{ key: "Tab", shiftKey: true }, "SHIFT-TAB"], [{ key: "," }, "COMMA"],
  [{ key: "Shift", shiftKey: true }, null], [{ key: "F13" }, null], [{ key: "é" }, null],
];
for (const [event, name] of events) {
  check.equal(keys.nameOf(event), name, `the key ${JSON.stringify(event)}`);
}
check.finish();
