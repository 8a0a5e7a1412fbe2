"use strict";
// The page's settings: read from the URL and the form, written back to the URL, and turned
// into the options of vuepage-pc, which the module reads as that command does.
const VuepageSettings = (() => {
  const defaults = {
    rows: 25, forty: false, bright: false, cell: 8, sauce: false, lineEnds: "auto", bps: 0,
    blink: true, scale: 0,
  };

  // vuepage-pc's --line-ends: auto, dos (the bytes as they stand) or crlf.
  const lineEnds = ["auto", "dos", "crlf"];

  // Every key replays the run from the file's start, so a key deep in a far larger file
  // would hold the page for seconds.
  const mostFileBytes = 32 * 1024 * 1024;

  // The whole-number settings' ranges.
  const limits = { rows: [1, 255], bps: [0, 100000000], scale: [0, 16] };

  function wholeNumber(text, [low, high], fallback) {
    if (!/^\d{1,9}$/.test(text ?? "")) return fallback;
    const value = Number(text);
    return value >= low && value <= high ? value : fallback;
  }

  // Unknown or malformed values keep their defaults: a shared link never stops the page.
  function fromQuery(search) {
    const query = new URLSearchParams(search);
    const on = (name, fallback) => (query.has(name) ? query.get(name) !== "off" : fallback);
    return {
      rows: wholeNumber(query.get("rows"), limits.rows, defaults.rows),
      forty: on("forty", defaults.forty),
      bright: on("bright", defaults.bright),
      cell: query.get("cell") === "9" ? 9 : 8,
      sauce: on("sauce", defaults.sauce),
      lineEnds: lineEnds.includes(query.get("line-ends")) ? query.get("line-ends") : "auto",
      bps: wholeNumber(query.get("bps"), limits.bps, defaults.bps),
      blink: on("blink", defaults.blink),
      scale: wholeNumber(query.get("scale"), limits.scale, defaults.scale),
    };
  }

  // The settings that differ from the defaults, for a link that reproduces the view.
  function toQuery(settings, file) {
    const query = new URLSearchParams();
    if (file) query.set("file", file);
    for (const [name, value] of Object.entries(settings)) {
      if (value === defaults[name]) continue;
      const key = name === "lineEnds" ? "line-ends" : name;
      query.set(key, typeof value === "boolean" ? (value ? "on" : "off") : String(value));
    }
    return query.toString();
  }

  // vuepage-pc's options for the settings, then the DOS arguments: the file's name.
  function optionWords(settings, fileName) {
    const words = ["--rows", String(settings.rows)];
    if (settings.forty) words.push("--mode", "01");
    if (settings.bright) words.push("--bright-backgrounds");
    if (settings.cell === 9) words.push("--cell-width", "9");
    if (settings.sauce) words.push("--sauce");
    if (settings.lineEnds !== "auto") words.push("--line-ends", settings.lineEnds);
    return words.concat("--", fileName);
  }

  // A name DOS can take from the command tail: no blanks or separators, at most 64 bytes.
  function dosName(name) {
    const base = String(name).split(/[\\/]/).pop().replace(/[^A-Za-z0-9._-]/g, "_");
    return base.slice(0, 64) || "ART.ANS";
  }

  return {
    defaults, lineEnds, mostFileBytes, limits, wholeNumber, fromQuery, toQuery, optionWords,
    dosName,
  };
})();

if (typeof module === "object") module.exports = VuepageSettings;
