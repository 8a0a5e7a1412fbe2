"use strict";
// The page: takes a file (chooser, drop or ?file=), runs it on the module's PC, draws the
// screen, sends the keys and keeps the settings in the form and the URL.
(() => {
  const $ = (id) => document.getElementById(id);
  const form = $("settings");
  const status = $("status");
  const canvas = $("screen");
  const screen = VuepageScreen.create(canvas);
  let settings = VuepageSettings.fromQuery(location.search);
  let fileName = null;
  let fileUrl = new URLSearchParams(location.search).get("file");
  let session = null;
  let module = null;

  function say(text, failed = false) {
    status.textContent = text;
    status.classList.toggle("failed", failed);
  }

  function readForm() {
    settings = {
      rows: Number(form.rows.value), forty: form.forty.checked, bright: form.bright.checked,
      cell: form.cell.checked ? 9 : 8, sauce: form.sauce.checked,
      lineEnds: form.lineEnds.value, bps: Number(form.bps.value),
      blink: form.blink.checked, scale: Number(form.scale.value),
    };
  }

  function writeForm() {
    form.rows.value = String(settings.rows);
    form.forty.checked = settings.forty;
    form.bright.checked = settings.bright;
    form.cell.checked = settings.cell === 9;
    form.sauce.checked = settings.sauce;
    form.lineEnds.value = settings.lineEnds;
    form.bps.value = String(settings.bps);
    form.blink.checked = settings.blink;
    form.scale.value = String(settings.scale);
  }

  function draw(now) {
    const report = session && session.report();
    if (!report || report.state === "failed") return;
    const picture = module.picture(now, settings.blink && report.state !== "ended");
    const room = canvas.parentElement.getBoundingClientRect();
    const scale = settings.scale ||
      VuepageScreen.fitScale(picture.width, picture.height, room.width, innerHeight - room.top);
    screen.draw(picture.pixels, picture.width, picture.height, scale);
    canvas.dataset.scale = String(scale);
  }

  // When the file now loading was chosen, until its first screen is drawn.
  let chosenAt = null;

  function shown(report) {
    if (report.state === "failed") say(report.error, true);
    else if (report.state === "ended") say(`The program ended with exit code ${report.exitCode}.`);
    else if (report.state === "waiting") say("Waiting for a key.");
    else say(`Output at ${report.outputBytes} bytes.`);
    document.body.dataset.state = report.state;
    document.body.dataset.keyWaits = String(report.keyWaits);
    draw(performance.now());
    if (chosenAt !== null) {
      document.body.dataset.firstPageMs = (performance.now() - chosenAt).toFixed(1);
      chosenAt = null;
    }
  }

  function run() {
    if (!fileName) return;
    session = VuepageSession.create(module, {
      bps: () => settings.bps,
      words: (name) => VuepageSettings.optionWords(settings, name),
      shown,
      again: (step) => requestAnimationFrame(step),
    });
    session.start(fileName, performance.now());
    $("sauce").textContent = module.sauceInfo(fileName) || "No SAUCE record.";
  }

  function tooLarge(name, size) {
    if (size <= VuepageSettings.mostFileBytes) return false;
    say(`${name} is larger than the page takes (${VuepageSettings.mostFileBytes} bytes).`, true);
    return true;
  }

  function load(name, bytes) {
    if (tooLarge(name, bytes.length)) return;
    fileName = VuepageSettings.dosName(name);
    module.FS.writeFile(`${module.filesFolder()}/${fileName}`, bytes);
    $("file-name").textContent = name;
    run();
    canvas.focus();
  }

  async function fetchFile(address) {
    const url = new URL(address, location.href);
    if (url.origin !== location.origin || location.protocol === "file:") {
      say(`Only files of this page's own site can be opened by address: ${address}`, true);
      return;
    }
    try {
      const response = await fetch(url, { credentials: "same-origin" });
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
      load(url.pathname, new Uint8Array(await response.arrayBuffer()));
    } catch (error) {
      say(`Cannot fetch ${address}: ${error.message}`, true);
    }
  }

  async function loadChosen(file) {
    if (file && !tooLarge(file.name, file.size)) {
      chosenAt = performance.now();
      fileUrl = null;
      load(file.name, new Uint8Array(await file.arrayBuffer()));
      history.replaceState(null, "", "?" + VuepageSettings.toQuery(settings, fileUrl));
    }
  }

  function press(name) {
    if (name && session && session.press(name, performance.now())) return true;
    return false;
  }

  function wire() {
    $("chooser").addEventListener("change", (event) => loadChosen(event.target.files[0]));
    document.addEventListener("dragover", (event) => event.preventDefault());
    document.addEventListener("drop", (event) => {
      event.preventDefault();
      loadChosen(event.dataTransfer.files[0]);
    });
    form.addEventListener("change", (event) => {
      if (event.target.id === "chooser") return;
      readForm();
      history.replaceState(null, "", "?" + VuepageSettings.toQuery(settings, fileUrl));
      if (event.target.name === "blink" || event.target.name === "scale") draw(performance.now());
      else run();
    });
    form.addEventListener("submit", (event) => event.preventDefault());
    canvas.addEventListener("keydown", (event) => {
      if (press(VuepageKeys.nameOf(event))) event.preventDefault();
    });
    canvas.addEventListener("pointerdown", () => {
      canvas.focus();
      if (session && session.report()?.state === "waiting") press("SPACE");
    });
    $("again").addEventListener("click", run);
    $("save").addEventListener("click", async () => {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(await screen.png());
      link.download = (fileName || "screen").replace(/\.[^.]*$/, "") + ".png";
      link.click();
      URL.revokeObjectURL(link.href);
    });
    addEventListener("resize", () => draw(performance.now()));
    // The cursor turns every 8 of a VGA's 70 frames a second: redraw only then.
    let lastTurn = -1;
    const blink = (now) => {
      const turn = Math.floor((now * 70.086) / 8000);
      if (settings.blink && turn !== lastTurn) draw(now);
      lastTurn = turn;
      requestAnimationFrame(blink);
    };
    requestAnimationFrame(blink);
  }

  VuepageModule().then((loaded) => {
    module = loaded;
    module.FS.mkdirTree(module.filesFolder());
    writeForm();
    wire();
    document.body.dataset.ready = "yes";
    if (fileUrl) fetchFile(fileUrl);
    else say("Choose a file, or drop one on the page.");
  });
})();
