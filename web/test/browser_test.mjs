// The page in Debian's chromium-headless-shell, over the DevTools protocol: files by ?file=
// and by the chooser, Space and Escape, and each screen's canvas (blink=off) pixel for pixel
// vuepage-pc's --snapshot png at each whole-number scale; the page opened by file:// too.
// Prints the page's size and the first-page time of a 100 KB file.
// Usage: node browser_test.mjs PAGE_FOLDER
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { PNG } from "pngjs";
import puppeteer from "puppeteer-core";
import { checker, corpusFiles, vuepagePc } from "./run_support.mjs";

const page = path.resolve(process.argv[2]);
const check = checker("browser test");
const corpus = corpusFiles();
const work = fs.mkdtempSync(path.join(os.tmpdir(), "vuepage-web-"));
const scales = [1, 2, 3];

// The page's folder, and the files it opens under /art/, on the loopback.
function serve() {
  const folders = { "/art/": work, "/": page };
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    const prefix = Object.keys(folders).find((p) => url.pathname.startsWith(p));
    const file = path.join(folders[prefix], path.basename(decodeURIComponent(url.pathname)));
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      const type = file.endsWith(".html") ? "text/html" : file.endsWith(".js")
        ? "text/javascript" : file.endsWith(".css") ? "text/css" : "application/octet-stream";
      response.writeHead(200, { "Content-Type": type }).end(bytes);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Debian's browser: on the PATH, or where VUEPAGE_BROWSER says.
function browserPath() {
  if (process.env.VUEPAGE_BROWSER) return process.env.VUEPAGE_BROWSER;
  for (const folder of (process.env.PATH || "").split(":")) {
    const candidate = path.join(folder, "chromium-headless-shell");
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error("chromium-headless-shell is not on the PATH (tools/install-deps installs it)");
}

// vuepage-pc's pictures of the run, one per screen.
function nativePictures(file, options, keys) {
  const out = fs.mkdtempSync(path.join(work, "png-"));
  const args = ["--snapshot", "png", "--out", out, "--files", path.dirname(file), ...options];
  if (keys.length) args.push("--keys", keys.join(","));
  try {
    execFileSync(vuepagePc, [...args, "--", path.basename(file)], { stdio: "pipe" });
  } catch (error) {
    if (typeof error.status !== "number") throw error;
  }
  return fs.readdirSync(out).sort().map((name) => PNG.sync.read(fs.readFileSync(path.join(out, name))));
}

// Where the canvas differs from the picture drawn `scale` times as large, or null.
function firstDifference(shot, picture, scale) {
  if (shot.width !== picture.width * scale || shot.height !== picture.height * scale) {
    return `size ${shot.width}x${shot.height}, not ${picture.width * scale}x${picture.height * scale}`;
  }
  for (let y = 0; y < shot.height; ++y) {
    for (let x = 0; x < shot.width; ++x) {
      const at = (y * shot.width + x) * 4;
      const from = (Math.floor(y / scale) * picture.width + Math.floor(x / scale)) * 4;
      for (let c = 0; c < 3; ++c) {
        if (shot.data[at + c] !== picture.data[from + c]) return `pixel ${x},${y}`;
      }
    }
  }
  return null;
}

async function settled(tab, keyWaits) {
  await tab.waitForFunction((waits) => {
    const body = document.body.dataset;
    return body.state === "ended" || body.state === "failed" ||
      (body.state === "waiting" && Number(body.keyWaits) > waits);
  }, { timeout: 10000 }, keyWaits);
  return tab.evaluate(() => ({ ...document.body.dataset }));
}

async function canvasShot(tab) {
  const canvas = await tab.$("#screen");
  return PNG.sync.read(Buffer.from(await canvas.screenshot({ type: "png" })));
}

// Every screen of a run, `key` at each pause, at each of `scales` (the page's scale setting,
// which redraws without a run), against vuepage-pc's pictures.
async function compareScreens(tab, file, query, options, key, what, shownScales = scales) {
  const name = path.basename(file);
  let state = { keyWaits: "0" };
  const shots = [];
  await tab.goto(`${origin}/vuepage.html?file=/art/${encodeURIComponent(name)}&blink=off&${query}`);
  for (;;) {
    state = await settled(tab, shots.length === 0 ? -1 : Number(state.keyWaits));
    const atScales = [];
    for (const scale of shownScales) {
      await tab.select("select[name=scale]", String(scale));
      atScales.push(await canvasShot(tab));
    }
    shots.push(atScales);
    if (state.state !== "waiting" || shots.length > 200) break;
    await tab.focus("#screen");
    await tab.keyboard.press(key);
  }
  const keyName = key === "Space" ? "SPACE" : "ESC";
  const pictures = nativePictures(file, options, Array(shots.length - 1).fill(keyName));
  check.equal(shots.length, pictures.length, `${what}: screens`);
  shots.forEach((atScales, i) => atScales.forEach((shot, s) => {
    if (!pictures[i]) return;
    check.equal(firstDifference(shot, pictures[i], shownScales[s]), null,
      `${what}: screen ${i + 1} at scale ${shownScales[s]}`);
  }));
}

const browser = await puppeteer.launch({
  executablePath: browserPath(),
  headless: "shell",
  args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
});
const server = await serve();
const origin = `http://127.0.0.1:${server.address().port}`;
const tab = await browser.newPage();
await tab.setViewport({ width: 2400, height: 1700, deviceScaleFactor: 1 });
const errors = [];
tab.on("pageerror", (error) => errors.push(error.message));
tab.on("console", (message) => message.type() === "error" && errors.push(message.text()));

try {
  for (const file of corpus) fs.copyFileSync(file, path.join(work, path.basename(file)));
  for (const file of corpus) {
    await compareScreens(tab, file, "", [], "Space", path.basename(file));
    await compareScreens(tab, file, "cell=9&bright=on&rows=50",
      ["--cell-width", "9", "--bright-backgrounds", "--rows", "50"], "Space",
      `${path.basename(file)} 9 pixels`, [2]);
  }
  // The art drawn 40 columns wide, in mode 01h's cells twice as wide.
  for (const file of corpus.filter((name) => path.basename(name).includes("40"))) {
    await compareScreens(tab, file, "forty=on", ["--mode", "01"], "Space",
      `${path.basename(file)} 40 columns`, [1, 2]);
  }
  if (corpus.length) {
    await compareScreens(tab, corpus[0], "", [], "Escape", "Escape at the first pause", [1]);
    await tab.click("#again");
    const again = await settled(tab, 0);
    check.equal(`${again.state} ${again.keyWaits}`, "waiting 1", "Run again stops at the first pause");
  }

  // Output paced by a line's speed: stopped on the way, then the same first page, which a
  // click at the prompt answers as Space does.
  if (corpus.length) {
    const name = encodeURIComponent(path.basename(corpus[0]));
    await tab.goto(`${origin}/vuepage.html?file=/art/${name}&blink=off&scale=1&bps=57600`);
    await tab.waitForFunction(() => document.body.dataset.state);
    check.equal(await tab.evaluate(() => document.body.dataset.state), "stopped", "paced: on the way");
    await settled(tab, 0);
    const pictures = nativePictures(corpus[0], [], ["SPACE"]);
    check.equal(firstDifference(await canvasShot(tab), pictures[0], 1), null, "paced: screen 1");
    await tab.click("#screen");
    await tab.waitForFunction(() => document.body.dataset.state !== "waiting" ||
      document.body.dataset.keyWaits !== "1");
    check.equal(await tab.evaluate(() => document.body.dataset.keyWaits !== "1" ||
      document.body.dataset.state !== "waiting"), true, "a click answers the pause");
  }

  // The chooser, with a file of 100 KB: its first page, and the time until it is drawn.
  const big = path.join(work, "BIG.ANS");
  fs.writeFileSync(big, Buffer.concat(Array(40).fill(corpus.length ? fs.readFileSync(corpus[1]) : Buffer.from("line\r\n".repeat(400)))).subarray(0, 100 * 1024));
  await tab.goto(`${origin}/vuepage.html?blink=off&scale=1`);
  await tab.waitForFunction(() => document.body.dataset.ready === "yes");
  await (await tab.$("#chooser")).uploadFile(big);
  const chosen = await settled(tab, -1);
  check.equal(firstDifference(await canvasShot(tab), nativePictures(big, [], [])[0], 1), null, "chosen file: screen 1");
  console.log(`first page of a 100 KB file: ${chosen.firstPageMs} ms`);

  // Save PNG: the screen at one pixel per font pixel, as vuepage-pc draws it.
  const saved = fs.mkdtempSync(path.join(work, "saved-"));
  const devtools = await tab.createCDPSession();
  await devtools.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: saved });
  await tab.click("#save");
  const savedFile = path.join(saved, "BIG.png");
  for (let waited = 0; !fs.existsSync(savedFile) && waited < 10000; waited += 50) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  check.equal(fs.existsSync(savedFile), true, "Save PNG saves BIG.png");
  if (fs.existsSync(savedFile)) {
    check.equal(firstDifference(PNG.sync.read(fs.readFileSync(savedFile)), nativePictures(big, [], [])[0], 1),
      null, "the saved picture");
  }

  // A file dropped on the page.
  await tab.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File(["dropped\r\n"], "DROPPED.TXT"));
    document.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, cancelable: true }));
  });
  await tab.waitForFunction(() => document.getElementById("file-name").textContent === "DROPPED.TXT");
  check.equal((await settled(tab, -1)).state, "ended", "a dropped file runs to its end");

  // From the folder, with no server.
  await tab.goto(`file://${page}/vuepage.html`);
  await tab.waitForFunction(() => document.body.dataset.ready === "yes");
  await (await tab.$("#chooser")).uploadFile(corpus[0] || big);
  check.equal((await settled(tab, -1)).state !== "failed", true, "file:// runs a chosen file");
  check.equal(errors.join("\n"), "", "no error in the page");
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}

let whole = 0;
let compressed = 0;
for (const name of fs.readdirSync(page).sort()) {
  const bytes = fs.readFileSync(path.join(page, name));
  whole += bytes.length;
  compressed += zlib.gzipSync(bytes, { level: 9 }).length;
  console.log(`${name}: ${bytes.length} bytes`);
}
console.log(`the page: ${whole} bytes, ${compressed} gzipped`);
check.finish();
