// The browser build in headless Chromium (Debian's), driven over the DevTools protocol.
//
//   node page-test.js PAGE_DIR SCRIPT DUMP_DIR DUMP_EVERY SEED
//
// PAGE_DIR holds pairly.html and its files; SCRIPT is a perfect game's replay script whose frames
// pairly-replay has dumped (every DUMP_EVERY-th) into DUMP_DIR with the same SEED. Checks, each a
// line "ok ..." or "FAILED ...", and a closing "N passed, N failed":
//   - the page loads without console errors and shows the menu within 2 s;
//   - the scripted game in virtual time shows the very frames pairly-replay dumped;
//   - after a reload, the kept record file holds 0C 00 (12 attempts);
//   - keys move the pointer and turn cards; the audio context runs after the first key press;
//   - budgets: bytes loaded, the idle menu's main-thread share, the frame period's 99th percentile.
// Chromium runs with a new empty profile per page visit and never fetches anything but the page.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {startServer} = require('./serve.js');

const [pageDir, scriptPath, dumpDir, dumpEveryText, seed] = process.argv.slice(2);
if (!seed) {
  console.error('usage: node page-test.js PAGE_DIR SCRIPT DUMP_DIR DUMP_EVERY SEED');
  process.exit(2);
}
const dumpEvery = Number(dumpEveryText);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

const kMenuDeadlineMs = 2000;
const kPageBudgetBytes = 3 * 1024 * 1024;
const kIdleBusyBudget = 0.10;
const kFramePeriodMs = 20;
const kFramePeriodSlackMs = 2;
const kIdleSeconds = 5;

// PAIRLY_WEB_TIMING=report prints the timing budgets' results without counting them: they hold on
// an otherwise idle machine, not beside other heavy work.
const reportTiming = process.env.PAIRLY_WEB_TIMING === 'report';

let passed = 0;
let failed = 0;
function timing(ok, what, detail) {
  if (reportTiming) console.log(`${ok ? 'within budget' : 'OVER BUDGET'} (reported only) ${what} (${detail})`);
  else check(ok, what, detail);
}
function check(ok, what, detail) {
  if (ok) {
    passed++;
    console.log(`ok ${what}${detail ? ` (${detail})` : ''}`);
  } else {
    failed++;
    console.log(`FAILED ${what}${detail ? `: ${detail}` : ''}`);
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(page, predicate, timeoutMs, argument) {
  try {
    await page.waitForFunction(predicate, {timeout: timeoutMs, polling: 20}, argument);
    return true;
  } catch (error) {
    return false;
  }
}

async function launch(profile) {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    // A browser's rule for sound: no audio before the user has pressed something.
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--autoplay-policy=document-user-activation-required'],
  });
}

// A page that records console errors, uncaught exceptions, failed requests and bytes loaded.
async function openPage(browser) {
  const page = await browser.newPage();
  await page.setViewport({width: 700, height: 540});
  const watch = {errors: [], bytes: 0};
  page.on('console', (message) => {
    if (message.type() === 'error') watch.errors.push(message.text());
  });
  page.on('pageerror', (error) => watch.errors.push(error.message));
  page.on('requestfailed', (request) => watch.errors.push(`request failed: ${request.url()}`));
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  cdp.on('Network.loadingFinished', (event) => {
    watch.bytes += event.encodedDataLength;
  });
  return {page, watch, cdp};
}

// The BMP pairly-replay wrote, as RGBA rows top first.
function readBmp(file) {
  const d = fs.readFileSync(file);
  const width = d.readInt32LE(18);
  const height = d.readInt32LE(22);
  const offset = d.readUInt32LE(10);
  const row = (width * 3 + 3) & ~3;
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    const line = offset + row * (height - 1 - y);
    for (let x = 0; x < width; x++) {
      const o = (y * width + x) * 4;
      rgba[o] = d[line + 3 * x + 2];
      rgba[o + 1] = d[line + 3 * x + 1];
      rgba[o + 2] = d[line + 3 * x];
      rgba[o + 3] = 255;
    }
  }
  return {width, height, rgba};
}

// The 320 x 240 frame the page showed last, as RGBA.
async function shownFrame(page) {
  return Buffer.from(await page.evaluate(() => {
    const c = Module.pairlyCanvas;
    return Array.from(c.frameContext.getImageData(0, 0, c.frame.width, c.frame.height).data);
  }));
}

// How many pixels of the size x size square at (x, y) differ between two frames.
function changedIn(a, b, x, y, size) {
  let changed = 0;
  for (let j = y; j < y + size; j++) {
    for (let i = x; i < x + size; i++) {
      const o = (j * 320 + i) * 4;
      if (a[o] !== b[o] || a[o + 1] !== b[o + 1] || a[o + 2] !== b[o + 2]) changed++;
    }
  }
  return changed;
}

const cell = (index) => 3 + index * 47;  // the board's card positions
const kCardSize = 44;

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length - 1) * p))];
}

async function main() {
  const server = await startServer(pageDir, 0);
  const base = `http://127.0.0.1:${server.address().port}/pairly.html`;
  const profiles = [];
  const newProfile = () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pairly-chromium-'));
    profiles.push(dir);
    return dir;
  };

  try {
    // 1. Load, menu, budgets.
    {
      const browser = await launch(newProfile());
      const {page, watch, cdp} = await openPage(browser);
      await page.goto(base);
      // Start-up shows two frames (the cleared screen and "Loading..."); the menu follows.
      const shown = await waitFor(page, () => typeof Module !== 'undefined' && Module.pairlyFrames >= 3, 10000);
      const menuMs = shown ? await page.evaluate(() => Module.pairlyFrameTimes[2]) : NaN;
      timing(shown && menuMs < kMenuDeadlineMs, 'the menu is shown within 2 s of the page load',
            `${Math.round(menuMs)} ms after navigation`);
      // The menu's fade-in, then idling in the menu.
      await sleep(2500);
      const audioBefore = await page.evaluate(() => Module.pairlyAudioState());
      await cdp.send('Performance.enable');
      const metric = (metrics, name) => metrics.metrics.find((m) => m.name === name).value;
      const before = await cdp.send('Performance.getMetrics');
      const framesBefore = await page.evaluate(() => Module.pairlyFrameTimes.length);
      await sleep(kIdleSeconds * 1000);
      const after = await cdp.send('Performance.getMetrics');
      const busy = (metric(after, 'TaskDuration') - metric(before, 'TaskDuration')) /
          (metric(after, 'Timestamp') - metric(before, 'Timestamp'));
      const times = await page.evaluate(() => Module.pairlyFrameTimes);
      const recent = times.slice(Math.max(1, times.length - (times.length - framesBefore)));
      const periods = [];
      for (let n = 1; n < recent.length; n++) periods.push(recent[n] - recent[n - 1]);
      periods.sort((a, b) => a - b);
      const p99 = percentile(periods, 0.99);
      await page.screenshot({path: path.join(os.tmpdir(), 'pairly-web-menu.png')});
      check(watch.errors.length === 0, 'no console errors while loading and idling', watch.errors.join(' | '));
      check(watch.bytes < kPageBudgetBytes, 'everything the page loads is under 3 MB', `${watch.bytes} bytes`);
      timing(busy < kIdleBusyBudget, 'the idle menu keeps the main thread busy under 10 %',
            `${(busy * 100).toFixed(1)} %`);
      timing(Math.abs(p99 - kFramePeriodMs) <= kFramePeriodSlackMs, 'the frame period p99 is within 2 ms of 20 ms',
            `p99 ${p99.toFixed(2)} ms, median ${percentile(periods, 0.5).toFixed(2)} ms, p1 ` +
                `${percentile(periods, 0.01).toFixed(2)} ms over ${periods.length} frames`);
      console.log(`measure: page bytes ${watch.bytes}, menu after ${Math.round(menuMs)} ms, idle main thread ` +
                  `${(busy * 100).toFixed(1)} %, frame period p99 ${p99.toFixed(2)} ms`);

      // 2. Real-time play with synthetic keys.
      await page.focus('#screen');
      await page.keyboard.press('KeyX', {delay: 60});  // B: PLAY
      await sleep(1500);
      const audioAfter = await page.evaluate(() => Module.pairlyAudioState());
      check(audioBefore === 'suspended' && audioAfter === 'running', 'sound starts after the first key press',
            `${audioBefore} before, ${audioAfter} after`);
      const board = await shownFrame(page);
      await page.keyboard.press('ArrowRight', {delay: 60});
      await sleep(400);
      const moved = await shownFrame(page);
      const pointerLeft = changedIn(board, moved, cell(0), cell(0), kCardSize);
      const pointerArrived = changedIn(board, moved, cell(1), cell(0), kCardSize);
      check(pointerLeft > 0 && pointerArrived > 0, 'the arrow key moves the pointer one card to the right',
            `${pointerLeft} pixels changed at the first card, ${pointerArrived} at the second`);
      await page.keyboard.press('KeyX', {delay: 60});
      await sleep(600);
      const turned = await shownFrame(page);
      const cardChange = changedIn(moved, turned, cell(1), cell(0), kCardSize);
      check(cardChange > kCardSize * kCardSize / 4, 'X turns the card under the pointer', `${cardChange} pixels changed`);
      check(watch.errors.length === 0, 'no console errors while playing', watch.errors.join(' | '));
      await browser.close();
    }

    // 3. The scripted perfect game in virtual time, then the kept record after a reload.
    {
      const script = fs.readFileSync(scriptPath, 'utf8');
      const frames = Number((script.match(/^# frames (\d+)$/m) || [])[1]);
      const browser = await launch(newProfile());
      const {page, watch} = await openPage(browser);
      const query = new URLSearchParams({seed, clock: 'virtual', dump: String(dumpEvery), script});
      await page.goto(`${base}?${query}`);
      const played = await waitFor(page, (n) => typeof Module !== 'undefined' && Module.pairlyFrames >= n &&
          Module.pairlySaving && Module.pairlySaving.done > 0 && !Module.pairlySaving.running, 120000, frames);
      check(played, 'the scripted game plays to its end and stores the record', `${frames} frames`);
      const dumps = fs.readdirSync(dumpDir).filter((name) => /^frame-\d+\.bmp$/.test(name)).sort();
      let identical = 0;
      const different = [];
      for (const name of dumps) {
        const frame = Number(name.slice(6, 12));
        const expected = readBmp(path.join(dumpDir, name));
        const shown = await page.evaluate((f) => Module.pairlyDumps[f] ? Array.from(Module.pairlyDumps[f]) : null,
                                          frame);
        if (shown && Buffer.from(shown).equals(expected.rgba)) identical++;
        else different.push(frame);
      }
      check(dumps.length > 0 && different.length === 0, 'the page shows the frames pairly-replay dumped, bit for bit',
            `${identical} of ${dumps.length} frames identical${different.length ? `; differing: ${different.join(' ')}` : ''}`);
      await page.goto(base);
      const restarted = await waitFor(page, () => typeof Module !== 'undefined' && Module.pairlyFrames >= 3, 10000);
      const record = restarted ?
          await page.evaluate(() => Array.from(Module.FS.readFile('/pairly/rekord.txt'))) : [];
      check(record.length === 2 && record[0] === 0x0C && record[1] === 0x00,
            'after a reload the record file holds 0C 00', record.map((b) => b.toString(16).padStart(2, '0')).join(' '));
      check(watch.errors.length === 0, 'no console errors in the scripted game and the reload', watch.errors.join(' | '));
      await browser.close();
    }
  } finally {
    server.close();
    for (const dir of profiles) fs.rmSync(dir, {recursive: true, force: true});
  }
  console.log(`web: ${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

main().catch((error) => {
  console.error(`page-test.js: ${error.stack || error}`);
  console.log(`web: ${passed} passed, ${failed + 1} failed`);
  process.exitCode = 1;
});
