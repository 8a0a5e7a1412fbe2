"use strict";
// A browser's key events as the key names of vuepage-pc --keys, which the module turns into
// the character and scan codes a PC keyboard gives.
const VuepageKeys = (() => {
  const named = {
    " ": "SPACE", Escape: "ESC", Enter: "ENTER", Tab: "TAB", Backspace: "BACKSPACE",
    ArrowUp: "UP", ArrowDown: "DOWN", ArrowLeft: "LEFT", ArrowRight: "RIGHT", Home: "HOME",
    End: "END", PageUp: "PGUP", PageDown: "PGDN", Insert: "INS", Delete: "DEL", ",": "COMMA",
  };

  // The name, or null for a key the PC has no code for (a lone Shift, a media key).
  function nameOf(event) {
    const key = event.key;
    if ((key === "Pause" || key === "Cancel") && event.ctrlKey) return "BREAK";
    if (event.ctrlKey && /^[a-z]$/i.test(key)) return "CTRL-" + key.toUpperCase();
    if (event.altKey && /^[a-z0-9]$/i.test(key)) return "ALT-" + key.toUpperCase();
    if (key === "Tab" && event.shiftKey) return "SHIFT-TAB";
    if (/^F([1-9]|1[0-2])$/.test(key)) return key;
    if (named[key]) return named[key];
    if (key.length === 1 && key >= "!" && key <= "~") return key;
    return null;
  }

  return { nameOf };
})();

if (typeof module === "object") module.exports = VuepageKeys;
