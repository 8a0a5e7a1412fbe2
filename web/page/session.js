"use strict";
// One file on the page's PC. The PC is deterministic, so each step replays the run from the
// start with the keys given so far and stops where the program waits for the next one;
// output paced by a line's speed stops instead at the byte count the clock has reached.
const VuepageSession = (() => {
  const bitsPerByte = 10; // a start bit, eight data bits and a stop bit

  function create(module, options) {
    let words = [];
    let keys = [];
    let typed = [];
    let report = null;
    let paceFrom = null; // {bytes, time}: where the paced output stood at its last start

    function pacedLimit(now) {
      const elapsed = Math.max(0, now - paceFrom.time);
      return paceFrom.bytes + Math.floor((elapsed * options.bps()) / (bitsPerByte * 1000));
    }

    function step(now) {
      const stopAfter = options.bps() > 0 ? pacedLimit(now) : null;
      report = module.run({ words, keys, typed, stopAfter });
      options.shown(report);
      if (report.state === "stopped") options.again(step);
    }

    function start(fileName, now) {
      words = options.words(fileName);
      keys = [];
      typed = [];
      paceFrom = { bytes: 0, time: now };
      step(now);
    }

    // A key at the prompt answers the key wait; one typed while output streams reaches the
    // PC's keyboard at the byte where the output stands.
    function press(name, now) {
      if (!report || report.state === "ended" || report.state === "failed") return false;
      if (report.state === "waiting") {
        keys.push(name);
        paceFrom = { bytes: report.outputBytes, time: now };
        step(now);
      } else {
        typed.push({ after: report.outputBytes, key: name });
      }
      return true;
    }

    return { start, press, report: () => report };
  }

  return { create };
})();

if (typeof module === "object") module.exports = VuepageSession;
