// The browser build in headless Chromium (Debian's), driven over the DevTools protocol.
//
//   node page-test.js PAGE_DIR SCRIPT DUMP_DIR DUMP_EVERY SEED
//
// PAGE_DIR holds pairly.html and its files (and examples/ with index.html, when built); SCRIPT is a
// perfect game's replay script whose frames pairly-replay has dumped (every DUMP_EVERY-th) into
// DUMP_DIR with the same SEED. Checks, each a line "ok ..." or "FAILED ...", and a closing
// "N passed, N failed":
//   - loading: the menu within 2 s, no console errors, under 3 MB; the loading bar moves under a
//     slow network; a file that is missing (404) gives a plain error on the page;
//   - keys: the game's keys move the pointer and turn cards; the browser's shortcuts (F5, F11,
//     Ctrl+plus, Ctrl+0) keep their default; sound starts after the first key press;
//   - a gamepad that appears after the start moves the pointer and turns a card;
//   - a phone (touch, portrait): the on-screen controls play a whole game, several fingers at once
//     count, swipes do not navigate; the record is kept; QUIT shows the end screen; landscape fits;
//   - no main-thread task over 50 ms in a game with a mismatch;
//   - the game without IndexedDB runs and says progress is not kept;
//   - whole device pixels at device pixel ratios 1.25 and 1.5; the help line never over the canvas;
//   - the scripted game in virtual time shows the very frames pairly-replay dumped; after a reload
//     the kept record file holds 0C 00 (12 attempts);
//   - the examples' index lists every example page with its picture; every example page draws
//     without console errors; the model viewer draws its 3D model, the sound demo plays after a press.
// PAIRLY_WEB_SCREENS=DIR saves screenshots there (phone portrait and landscape, the index page, an
// example page). Chromium runs with a new empty profile and never fetches anything but the pages.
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
const screens = process.env.PAIRLY_WEB_SCREENS || '';

const kMenuDeadlineMs = 2000;
const kPageBudgetBytes = 3 * 1024 * 1024;
const kIdleBusyBudget = 0.10;
const kFramePeriodMs = 20;
const kFramePeriodSlackMs = 2;
const kIdleSeconds = 3;
const kLongTaskMs = 50;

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
    protocolTimeout: 240000,
    // A browser's rule for sound: no audio before the user has pressed something.
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--autoplay-policy=document-user-activation-required'],
  });
}

const kDesktop = {width: 700, height: 540, deviceScaleFactor: 1};
const kPhonePortrait = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const kPhoneLandscape = {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
                         isLandscape: true};

// A page in a context of its own (its own storage), recording console errors, uncaught exceptions,
// failed requests and bytes loaded. `before` runs in the page before any of its scripts.
async function openPage(browser, {viewport = kDesktop, before = null, beforeArgument = null} = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  if (before) await page.evaluateOnNewDocument(before, beforeArgument);
  const watch = {errors: [], bytes: 0};
  page.on('console', (message) => {
    if (message.type() === 'error') watch.errors.push(message.text());
  });
  // (What a page throws need not be an Error: emscripten's SDL throws plain text for what it lacks.)
  page.on('pageerror', (error) => watch.errors.push(`uncaught: ${error.message || String(error)}`));
  page.on('requestfailed', (request) => watch.errors.push(`request failed: ${request.url()}`));
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  cdp.on('Network.loadingFinished', (event) => {
    watch.bytes += event.encodedDataLength;
  });
  return {page, watch, cdp, close: () => context.close()};
}

// Whether the page has shown a few frames with more than a hundred lit pixels.
function drawsSomething() {
  if (typeof Module === 'undefined' || !Module.engine || Module.engine.frames < 5) return false;
  const c = Module.pairlyCanvas;
  const data = c.frameContext.getImageData(0, 0, c.frame.width, c.frame.height).data;
  let lit = 0;
  for (let n = 0; n < data.length; n += 4) if (data[n] | data[n + 1] | data[n + 2]) lit++;
  return lit > 100;
}

const menuShown = () => typeof Module !== 'undefined' && Module.engine && Module.engine.frames >= 3;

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

// The frame the page showed last, as RGBA.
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

// The example pages the build makes; each must be on the index (Pairly's own page is checked above).
const kExamplePages = ['gfx2d-demo.html', 'model-viewer.html', 'pathfind-demo.html', 'sound-demo.html'];

// Pixels of an RGBA frame (320 wide) in rows from..to - 1 that differ from every colour of `colours`.
function pixelsOtherThan(rgba, colours, from, to) {
  let count = 0;
  for (let o = from * 320 * 4; o < to * 320 * 4; o += 4) {
    if (!colours.some((c) => rgba[o] === c[0] && rgba[o + 1] === c[1] && rgba[o + 2] === c[2])) count++;
  }
  return count;
}
const pixelAt = (rgba, x, y) => Array.from(rgba.subarray((y * 320 + x) * 4, (y * 320 + x) * 4 + 3));

// What an example page must show besides drawing at all: each returns {ok, what, detail}.
const kExampleChecks = {
  // The model over the viewer's two-colour 2D background: below the frame-rate line, thousands of
  // pixels are of neither background colour (lit, textured 3D pixels), and they move as it turns.
  'model-viewer.html': async (page) => {
    const first = await shownFrame(page);
    const background = [pixelAt(first, 318, 40), pixelAt(first, 318, 230)];
    const model = pixelsOtherThan(first, background, 16, 240);
    await sleep(700);
    const later = await shownFrame(page);
    const moved = changedIn(first, later, 100, 60, 120);
    return {ok: model > 3000 && moved > 200 && background[0].join() !== background[1].join(),
            what: 'the 3D model is drawn over the 2D background and turns',
            detail: `${model} model pixels, ${moved} of the centre's pixels changed in 0.7 s`};
  },
  // Silent until the first press; B (the X key) then plays the low tone through the page's Web
  // Audio, and the canvas shows it: its row's play head and the oscilloscope at the bottom move.
  // START (Enter) then plays the music loop, whose file the demo wrote in the page.
  'sound-demo.html': async (page) => {
    const playing = () => page.evaluate(() => SDL.channels.filter((c) => c.audio && !c.audio.paused).length);
    const before = {audio: await page.evaluate(() => Module.engine.audioState()), channels: await playing(),
                    frame: await shownFrame(page)};
    await page.focus('#screen');
    await page.keyboard.press('KeyX', {delay: 40});
    await sleep(150);
    const after = {audio: await page.evaluate(() => Module.engine.audioState()), channels: await playing(),
                   frame: await shownFrame(page)};
    const scope = changedIn(before.frame, after.frame, 0, 200, 32) + changedIn(before.frame, after.frame, 160, 200, 32);
    const row = changedIn(before.frame, after.frame, 118, 70, 22);
    await page.keyboard.press('Enter', {delay: 40});
    await sleep(300);
    const music = await page.evaluate(() => !!(SDL.music && SDL.music.audio && !SDL.music.audio.paused));
    return {ok: before.audio === 'suspended' && before.channels === 0 && after.audio === 'running' &&
                after.channels > 0 && scope > 20 && row > 20 && music,
            what: 'silent until a press, then it plays a sample and the music through the page\'s audio and ' +
                'shows the sample',
            detail: `audio ${before.audio} then ${after.audio}, ${before.channels} then ${after.channels} ` +
                `channels playing, ${scope} oscilloscope and ${row} waveform pixels changed, music ` +
                `${music ? 'playing' : 'silent'}`};
  },
};

const cell = (index) => 3 + index * 47;  // the board's card positions
const kCardSize = 44;

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length - 1) * p))];
}

// The script's presses in order: each {buttons: [...], idleFrames} (idle frames after it).
function pressesOf(script) {
  const presses = [];
  let idleBefore = 0;
  for (const line of script.split('\n')) {
    const match = line.match(/^hold (\d+)((?: [A-Z]+)*)\s*$/);
    if (!match) continue;
    const frames = Number(match[1]);
    const buttons = match[2].trim() ? match[2].trim().split(' ') : [];
    if (buttons.length === 0) {
      if (presses.length) presses[presses.length - 1].idleFrames += frames;
      else idleBefore += frames;
    } else {
      presses.push({buttons, idleFrames: 0});
    }
  }
  return {idleBefore, presses};
}

// The cells the script turns (B presses), in order, following its moves from (0, 0).
function turnsOf(script) {
  const turns = [];
  let x = 0;
  let y = 0;
  for (const {buttons} of pressesOf(script).presses) {
    for (const button of buttons) {
      if (button === 'RIGHT') x++;
      if (button === 'LEFT') x--;
      if (button === 'DOWN') y++;
      if (button === 'UP') y--;
      if (button === 'B') turns.push([x, y]);
    }
  }
  return turns;
}

// Keyboard moves from one cell to another, then X (the turn key).
async function keyTurn(page, from, to) {
  const keys = [];
  for (let x = from[0]; x < to[0]; x++) keys.push('ArrowRight');
  for (let x = from[0]; x > to[0]; x--) keys.push('ArrowLeft');
  for (let y = from[1]; y < to[1]; y++) keys.push('ArrowDown');
  for (let y = from[1]; y > to[1]; y--) keys.push('ArrowUp');
  keys.push('KeyX');
  for (const key of keys) {
    await page.keyboard.press(key, {delay: 40});
    await sleep(60);
  }
}

// The centre of the touch control for a button (D-pad direction or the game's button).
async function controlCentres(page) {
  return page.evaluate(() => {
    const centre = (element) => {
      const r = element.getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2, visible: r.width > 0 && r.height > 0};
    };
    const bits = {UP: 1, DOWN: 2, LEFT: 4, RIGHT: 8, A: 16, B: 32, X: 64, Y: 128, L: 256, R: 512, START: 1024,
                  SELECT: 2048};
    const result = {};
    for (const [name, mask] of Object.entries(bits)) {
      const element = document.querySelector(`[data-mask="${mask}"]`);
      if (element) result[name] = centre(element);
    }
    return result;
  });
}

// Touches: each point {x, y}; several at once are several fingers.
async function touch(cdp, points) {
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: points.map((p, id) => ({...p, id}))});
}
async function release(cdp) {
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}
async function tap(cdp, points, holdMs = 50) {
  await touch(cdp, points);
  await sleep(holdMs);
  await release(cdp);
}

// Whether the canvas shows each game pixel as whole device pixels, and where it and the bar are.
async function canvasGeometry(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const r = canvas.getBoundingClientRect();
    const bar = document.getElementById('bar').getBoundingClientRect();
    const ratio = window.devicePixelRatio;
    return {ratio, backing: [canvas.width, canvas.height], device: [r.width * ratio, r.height * ratio],
            rect: {left: r.left, top: r.top, right: r.right, bottom: r.bottom},
            bar: {top: bar.top, bottom: bar.bottom, height: bar.height},
            viewport: [window.innerWidth, window.innerHeight]};
  });
}
function wholeDevicePixels(g) {
  const factor = g.backing[0] / 320;
  // Layout keeps 1/64 of a CSS pixel; the painted box is snapped to whole device pixels.
  return Number.isInteger(factor) && g.backing[1] === 240 * factor && Math.abs(g.device[0] - g.backing[0]) < 0.1 &&
      Math.abs(g.device[1] - g.backing[1]) < 0.1;
}
function overlaps(a, b) {
  return a.top < b.bottom && b.top < a.bottom && b.height > 0;
}

async function screenshot(page, name) {
  if (!screens) return;
  fs.mkdirSync(screens, {recursive: true});
  await page.screenshot({path: path.join(screens, name)});
}

async function main() {
  const server = await startServer(pageDir, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const base = `${origin}/pairly.html`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pairly-chromium-'));
  const script = fs.readFileSync(scriptPath, 'utf8');
  const frames = Number((script.match(/^# frames (\d+)$/m) || [])[1]);
  const browser = await launch(profile);

  try {
    // 0. The server: compressed files, cache validators, 304.
    {
      const http = require('http');
      const zlib = require('zlib');
      const get = (name, headers) => new Promise((resolve, reject) => {
        http.get(`${origin}/${name}`, {headers}, (response) => {
          const parts = [];
          response.on('data', (part) => parts.push(part));
          response.on('end', () => resolve({status: response.statusCode, headers: response.headers,
                                            body: Buffer.concat(parts)}));
        }).on('error', reject);
      });
      let gzipBytes = 0;
      let plainBytes = 0;
      let sound = true;
      for (const name of ['pairly.html', 'pairly.js', 'pairly.wasm', 'pairly.data']) {
        const whole = fs.readFileSync(path.join(pageDir, name));
        const zipped = await get(name, {'Accept-Encoding': 'gzip'});
        const again = await get(name, {'Accept-Encoding': 'gzip', 'If-None-Match': zipped.headers.etag});
        const since = await get(name, {'If-Modified-Since': zipped.headers['last-modified']});
        const brotli = await get(name, {'Accept-Encoding': 'gzip, br'});
        gzipBytes += zipped.body.length;
        plainBytes += whole.length;
        sound = sound && zipped.status === 200 && zipped.headers['content-encoding'] === 'gzip' &&
            zlib.gunzipSync(zipped.body).equals(whole) && !!zipped.headers.etag && again.status === 304 &&
            since.status === 304 && brotli.headers['content-encoding'] === 'br' &&
            zlib.brotliDecompressSync(brotli.body).equals(whole);
      }
      check(sound, 'the server sends the page\'s files compressed (gzip, brotli) with ETag and Last-Modified, ' +
            'and 304 for a matching revalidation');
      console.log(`measure: the page is ${plainBytes} bytes, ${gzipBytes} bytes gzipped`);
    }

    // 1. Load, menu, budgets, keys, shortcuts.
    {
      const {page, watch, cdp, close} = await openPage(browser);
      await page.goto(base);
      // Start-up shows two frames (the cleared screen and "Loading..."); the menu follows.
      const shown = await waitFor(page, menuShown, 15000);
      const menuMs = shown ? await page.evaluate(() => Module.engine.frameTimes[2]) : NaN;
      timing(shown && menuMs < kMenuDeadlineMs, 'the menu is shown within 2 s of the page load',
            `${Math.round(menuMs)} ms after navigation`);
      // The menu's fade-in, then idling in the menu.
      await sleep(2500);
      const audioBefore = await page.evaluate(() => Module.engine.audioState());
      await cdp.send('Performance.enable');
      const metric = (metrics, name) => metrics.metrics.find((m) => m.name === name).value;
      const before = await cdp.send('Performance.getMetrics');
      const framesBefore = await page.evaluate(() => Module.engine.frameTimes.length);
      await sleep(kIdleSeconds * 1000);
      const after = await cdp.send('Performance.getMetrics');
      const busy = (metric(after, 'TaskDuration') - metric(before, 'TaskDuration')) /
          (metric(after, 'Timestamp') - metric(before, 'Timestamp'));
      const times = await page.evaluate(() => Module.engine.frameTimes);
      const recent = times.slice(Math.max(1, times.length - (times.length - framesBefore)));
      const periods = [];
      for (let n = 1; n < recent.length; n++) periods.push(recent[n] - recent[n - 1]);
      periods.sort((a, b) => a - b);
      const p99 = percentile(periods, 0.99);
      check(watch.errors.length === 0, 'no console errors while loading and idling', watch.errors.join(' | '));
      check(watch.bytes < kPageBudgetBytes, 'everything the page loads is under 3 MB', `${watch.bytes} bytes`);
      timing(busy < kIdleBusyBudget, 'the idle menu keeps the main thread busy under 10 %',
            `${(busy * 100).toFixed(1)} %`);
      timing(Math.abs(p99 - kFramePeriodMs) <= kFramePeriodSlackMs, 'the frame period p99 is within 2 ms of 20 ms',
            `p99 ${p99.toFixed(2)} ms, median ${percentile(periods, 0.5).toFixed(2)} ms over ${periods.length} frames`);
      console.log(`measure: page bytes ${watch.bytes}, menu after ${Math.round(menuMs)} ms, idle main thread ` +
                  `${(busy * 100).toFixed(1)} %, frame period p99 ${p99.toFixed(2)} ms`);
      const ui = await page.evaluate(() => ({
        viewport: !!document.querySelector('meta[name=viewport]'),
        fullscreen: !document.getElementById('fullscreen').hidden,
        touchControls: getComputedStyle(document.getElementById('pad')).display !== 'none',
      }));
      check(ui.viewport && ui.fullscreen && !ui.touchControls,
            'the page has a viewport tag and a fullscreen button, and no touch controls without a touch screen',
            JSON.stringify(ui));

      // The browser's shortcuts keep their default; the game's keys are the game's.
      const defaults = await page.evaluate(() => {
        const keys = [['F5', 'F5', {}], ['F11', 'F11', {}], ['Equal', '=', {ctrlKey: true}],
                      ['NumpadAdd', '+', {ctrlKey: true}], ['Digit0', '0', {ctrlKey: true}],
                      ['KeyR', 'r', {ctrlKey: true}], ['ArrowLeft', 'ArrowLeft', {}], ['KeyX', 'x', {}]];
        const result = {};
        for (const [code, key, modifiers] of keys) {
          const down = new KeyboardEvent('keydown', {code, key, bubbles: true, cancelable: true, ...modifiers});
          const notPrevented = document.getElementById('screen').dispatchEvent(down);
          document.getElementById('screen').dispatchEvent(
              new KeyboardEvent('keyup', {code, key, bubbles: true, cancelable: true, ...modifiers}));
          result[(modifiers.ctrlKey ? 'Ctrl+' : '') + key] = notPrevented;
        }
        return result;
      });
      const shortcuts = ['F5', 'F11', 'Ctrl+=', 'Ctrl++', 'Ctrl+0', 'Ctrl+r'];
      check(shortcuts.every((k) => defaults[k]) && !defaults.ArrowLeft && !defaults.x,
            'the browser\'s shortcuts keep their default, the game\'s keys do not', JSON.stringify(defaults));

      // Real-time play with synthetic keys.
      await page.focus('#screen');
      await page.keyboard.press('KeyX', {delay: 60});  // B: PLAY
      await sleep(1500);
      const audioAfter = await page.evaluate(() => Module.engine.audioState());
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
      await close();
    }

    // 2. A gamepad that the browser shows only after the start.
    {
      const {page, watch, close} = await openPage(browser, {before: () => {
        window.testPads = [];
        navigator.getGamepads = () => window.testPads;
      }});
      await page.goto(`${base}?seed=${seed}`);
      await waitFor(page, menuShown, 15000);
      await sleep(2500);
      const press = async (index) => {
        await page.evaluate((n) => {
          const buttons = [];
          for (let b = 0; b < 17; b++) buttons.push({pressed: b === n, touched: b === n, value: b === n ? 1 : 0});
          window.testPads = [{id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
                              axes: [0, 0, 0, 0], buttons}];
        }, index);
        await sleep(80);
        await page.evaluate(() => window.testPads[0].buttons.forEach((b) => {
          b.pressed = false;
          b.value = 0;
        }));
        await sleep(120);
      };
      await press(0);  // the first face button: PLAY
      await sleep(1500);
      const board = await shownFrame(page);
      await press(15);  // D-pad right
      await sleep(300);
      const moved = await shownFrame(page);
      check(changedIn(board, moved, cell(0), cell(0), kCardSize) > 0 &&
                changedIn(board, moved, cell(1), cell(0), kCardSize) > 0,
            'a gamepad connected after the start moves the pointer with its D-pad');
      await press(0);
      await sleep(500);
      const turned = await shownFrame(page);
      check(changedIn(moved, turned, cell(1), cell(0), kCardSize) > kCardSize * kCardSize / 4,
            'the gamepad\'s first face button turns the card');
      check(watch.errors.length === 0, 'no console errors with the gamepad', watch.errors.join(' | '));
      await close();
    }

    // 3. A phone in portrait: touch controls play the whole game; the record; QUIT and the end screen.
    {
      const {page, watch, cdp, close} = await openPage(browser, {viewport: kPhonePortrait});
      await page.goto(`${base}?seed=${seed}`);
      await waitFor(page, menuShown, 15000);
      const layout = await page.evaluate(() => ({
        touchAction: getComputedStyle(document.body).touchAction,
        overscroll: getComputedStyle(document.documentElement).overscrollBehaviorX,
        controls: getComputedStyle(document.getElementById('pad')).display !== 'none',
        help: getComputedStyle(document.getElementById('help')).display,
      }));
      const controls = await controlCentres(page);
      check(layout.controls && controls.RIGHT && controls.RIGHT.visible && controls.B && controls.B.visible,
            'a touch screen shows the D-pad and the game\'s buttons', JSON.stringify(layout));
      check(layout.touchAction === 'none' && layout.overscroll === 'none',
            'touches over the page neither scroll nor navigate (touch-action, overscroll-behavior)',
            `${layout.touchAction}, ${layout.overscroll}`);
      const portrait = await canvasGeometry(page);
      check(wholeDevicePixels(portrait) && portrait.rect.right - portrait.rect.left >= 0.8 * portrait.viewport[0] &&
                !overlaps(portrait.rect, portrait.bar) &&
                portrait.rect.bottom <= Math.min(controls.UP.y, controls.B.y),
            'in portrait the game fills the width in whole device pixels, above the controls',
            JSON.stringify(portrait));
      await sleep(2600);  // the menu's fade-in
      await screenshot(page, 'phone-portrait-menu.png');

      // A fast horizontal swipe across the game leaves the page where it is.
      const url = page.url();
      const y = (portrait.rect.top + portrait.rect.bottom) / 2;
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: 370, y}]});
      for (let x = 340; x >= 10; x -= 60) {
        await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [{x, y}]});
      }
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
      await sleep(500);
      check(page.url() === url && (await page.evaluate(() => window.scrollX === 0 && window.scrollY === 0)),
            'a swipe over the game does not navigate or scroll');

      // Two fingers at once: the D-pad and a button are held together.
      await touch(cdp, [controls.RIGHT, controls.SELECT]);
      await sleep(60);
      const both = await page.evaluate(() => Module.pageControls.word());
      await release(cdp);
      await sleep(100);
      check((both & 3) === 2 && (both & 2048) !== 0, 'two fingers hold the D-pad and a button at once',
            `word ${both}`);

      // The perfect game, pressed on the touch controls in real time.
      const {idleBefore, presses} = pressesOf(script);
      await sleep(idleBefore * kFramePeriodMs);
      for (const [index, {buttons, idleFrames}] of presses.entries()) {
        if (index === Math.floor(presses.length / 2)) await screenshot(page, 'phone-portrait-game.png');
        await tap(cdp, buttons.map((b) => controls[b]), 45);
        await sleep(Math.max(70, Math.min(idleFrames * kFramePeriodMs, 3000)));
        if (buttons.includes('B')) await sleep(30);
      }
      const stored = await waitFor(page, () => Module.engine.saving.done > 0 && !Module.engine.saving.running, 10000);
      const record = await page.evaluate(() => {
        try {
          return Array.from(Module.FS.readFile('/game/rekord.txt'));
        } catch (e) {
          return [];
        }
      });
      check(stored && record.length === 2 && record[0] === 0x0C && record[1] === 0x00,
            'the touch controls play a whole game to its end (record 12 attempts stored)',
            record.map((b) => b.toString(16).padStart(2, '0')).join(' '));

      // QUIT: up to the third item, choose it.
      await sleep(2500);
      const endedEarly = await page.evaluate(() => !document.getElementById('ended').hidden);
      await tap(cdp, [controls.UP]);
      await sleep(150);
      await tap(cdp, [controls.B]);
      const ended = await waitFor(page, () => !document.getElementById('ended').hidden, 5000);
      check(!endedEarly && ended, 'QUIT shows the end screen, and nothing before shows it', `${endedEarly}`);
      check(watch.errors.length === 0, 'no console errors on the phone', watch.errors.join(' | '));
      await close();
    }

    // 4. A phone in landscape: the game takes most of the height, the controls beside it.
    {
      const {page, close} = await openPage(browser, {viewport: kPhoneLandscape});
      await page.goto(base);
      await waitFor(page, menuShown, 15000);
      await sleep(2000);
      const g = await canvasGeometry(page);
      const controls = await controlCentres(page);
      const share = ((g.rect.right - g.rect.left) * (g.rect.bottom - g.rect.top)) / (g.viewport[0] * g.viewport[1]);
      check(wholeDevicePixels(g) && share > 0.3 && controls.LEFT.x < g.rect.left && controls.B.x > g.rect.right &&
                !overlaps(g.rect, g.bar),
            'in landscape the game fills a third of the screen or more, controls on either side',
            `${Math.round(share * 100)} % of the screen, ${JSON.stringify(g)}`);
      await screenshot(page, 'phone-landscape-menu.png');
      await close();
    }

    // 5. No main-thread task over 50 ms in a game with a mismatch.
    {
      const {page, close} = await openPage(browser, {before: () => {
        window.longTasks = [];
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) window.longTasks.push({start: entry.startTime, ms: entry.duration});
        }).observe({type: 'longtask', buffered: true});
      }});
      await page.goto(`${base}?seed=${seed}`);
      await waitFor(page, menuShown, 15000);
      await sleep(2500);
      const playFrom = await page.evaluate(() => performance.now());
      await page.focus('#screen');
      await page.keyboard.press('KeyX', {delay: 40});
      await sleep(1200);
      // The first card of the first pair, then the first card of the second: a mismatch.
      const turns = turnsOf(script);
      await keyTurn(page, [0, 0], turns[0]);
      await sleep(200);
      await keyTurn(page, turns[0], turns[2]);
      await sleep(300);
      await page.keyboard.press('ArrowDown', {delay: 40});
      await sleep(3000);
      const tasks = await page.evaluate((from) => window.longTasks.filter((t) => t.start >= from), playFrom);
      check(tasks.every((t) => t.ms <= kLongTaskMs), 'no main-thread task over 50 ms in a game with a mismatch',
            tasks.map((t) => `${Math.round(t.ms)} ms at ${Math.round(t.start - playFrom)} ms`).join(', ') || 'none');
      await close();
    }

    // 6. Without IndexedDB.
    {
      const {page, watch, close} = await openPage(browser, {before: () => {
        Object.defineProperty(window, 'indexedDB', {value: undefined, configurable: true});
      }});
      await page.goto(base);
      const shown = await waitFor(page, menuShown, 15000);
      const notice = await page.evaluate(() => document.getElementById('notice').textContent);
      check(shown && /not be kept/.test(notice) && watch.errors.length === 0,
            'without IndexedDB the game runs and the page says progress will not be kept',
            `${notice} ${watch.errors.join(' | ')}`);
      await close();
    }

    // A mistaken value in the address: the page names it.
    {
      const {page, close} = await openPage(browser);
      await page.goto(`${base}?seed=12a`);
      const shown = await waitFor(page, () => !document.getElementById('error').hidden, 10000);
      const text = shown ? await page.evaluate(() => document.getElementById('error').textContent) : '';
      check(/seed=: takes a whole number/.test(text), 'a mistaken seed in the address is named on the page',
            text || 'no error shown');
      await close();
    }

    // 7. A missing file: a plain error on the page.
    for (const missing of ['pairly.data', 'pairly.wasm', 'pairly.js']) {
      const {page, close} = await openPage(browser);
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (request.url().endsWith(`/${missing}`)) request.respond({status: 404, body: 'not here'});
        else request.continue();
      });
      await page.goto(base);
      const shown = await waitFor(page, () => !document.getElementById('error').hidden, 10000);
      const text = shown ? await page.evaluate(() => {
        const e = document.getElementById('error');
        const r = e.getBoundingClientRect();
        return r.width > 0 && getComputedStyle(e).visibility === 'visible' ? e.textContent : '';
      }) : '';
      check(text.includes(missing) && /reload/i.test(text), `a missing ${missing} shows a plain error on the page`,
            text || 'no error shown');
      await close();
    }

    // 8. The loading bar under a slow network (1.6 Mbit/s).
    {
      const {page, cdp, close} = await openPage(browser);
      await cdp.send('Network.emulateNetworkConditions',
                     {offline: false, latency: 40, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1e5});
      const navigated = page.goto(base);
      const seen = new Set();
      const start = Date.now();
      let shown = false;
      while (Date.now() - start < 30000) {
        const state = await page.evaluate(() => {
          const bar = document.getElementById('progress');
          if (!bar || typeof Module !== 'undefined' && Module.engine && Module.engine.frames >= 3) return null;
          return bar.getBoundingClientRect().width > 0 ? Number(bar.getAttribute('aria-valuenow')) : -1;
        }).catch(() => -1);
        if (state === null) {
          shown = true;
          break;
        }
        if (state >= 0) seen.add(state);
        await sleep(100);
      }
      await navigated;
      const steps = [...seen].filter((v) => v > 0 && v < 95).sort((a, b) => a - b);
      check(shown && steps.length >= 3, 'under a slow network the loading bar shows the progress',
            `${steps.length} steps between 0 and 95 % (${steps.slice(0, 8).join(' ')} ...)`);
      await close();
    }

    // 9. Whole device pixels at 125 % and 150 %, and the help line never over the canvas.
    for (const [width, height, ratio] of [[900, 700, 1.25], [900, 700, 1.5], [700, 500, 1.25], [360, 290, 1.5],
                                          [330, 262, 1]]) {
      const {page, close} = await openPage(browser, {viewport: {width, height, deviceScaleFactor: ratio}});
      await page.goto(base);
      await waitFor(page, menuShown, 15000);
      await sleep(300);
      const g = await canvasGeometry(page);
      check(wholeDevicePixels(g) && !overlaps(g.rect, g.bar),
            `${width} x ${height} at ${ratio}: whole device pixels per game pixel, the help line below the canvas`,
            `${g.backing[0] / 320} device pixels per game pixel, canvas ${g.device.map((v) => v.toFixed(2))}, ` +
                `bar at ${g.bar.top.toFixed(1)}, canvas bottom ${g.rect.bottom.toFixed(1)}`);
      await close();
    }

    // 10. The scripted perfect game in virtual time, then the kept record after a reload.
    {
      const {page, watch, close} = await openPage(browser);
      const query = new URLSearchParams({seed, clock: 'virtual', dump: String(dumpEvery), script});
      await page.goto(`${base}?${query}`);
      const played = await waitFor(page, (n) => typeof Module !== 'undefined' && Module.engine &&
          Module.engine.frames >= n && Module.engine.saving.done > 0 && !Module.engine.saving.running, 120000, frames);
      check(played, 'the scripted game plays to its end and stores the record', `${frames} frames`);
      const dumps = fs.readdirSync(dumpDir).filter((name) => /^frame-\d+\.bmp$/.test(name)).sort();
      let identical = 0;
      const different = [];
      for (const name of dumps) {
        const frame = Number(name.slice(6, 12));
        const expected = readBmp(path.join(dumpDir, name));
        const shown = await page.evaluate((f) => Module.engine.dumps[f] ? Array.from(Module.engine.dumps[f]) : null,
                                          frame);
        if (shown && Buffer.from(shown).equals(expected.rgba)) identical++;
        else different.push(frame);
      }
      check(dumps.length > 0 && different.length === 0, 'the page shows the frames pairly-replay dumped, bit for bit',
            `${identical} of ${dumps.length} frames identical${different.length ? `; differing: ${different.join(' ')}` : ''}`);
      await page.goto(base);
      const restarted = await waitFor(page, menuShown, 15000);
      const record = restarted ? await page.evaluate(() => Array.from(Module.FS.readFile('/game/rekord.txt'))) : [];
      check(record.length === 2 && record[0] === 0x0C && record[1] === 0x00,
            'after a reload the record file holds 0C 00', record.map((b) => b.toString(16).padStart(2, '0')).join(' '));
      check(watch.errors.length === 0, 'no console errors in the scripted game and the reload', watch.errors.join(' | '));
      await close();
    }

    // 11. The examples: the index page shows every example page with a picture; each page draws
    // without console errors, and shows what it is about (kExampleChecks).
    const indexFile = path.join(pageDir, 'examples', 'index.html');
    if (fs.existsSync(indexFile)) {
      const {page, watch, close} = await openPage(browser, {viewport: {width: 1000, height: 760}});
      await page.goto(`${origin}/examples/index.html`);
      await waitFor(page, () => Array.from(document.images).every((i) => i.complete), 10000);
      const entries = await page.evaluate(() => Array.from(document.querySelectorAll('a.example')).map((a) => ({
        href: a.getAttribute('href'),
        picture: !!a.querySelector('img') && a.querySelector('img').naturalWidth >= 320,
      })));
      const built = fs.readdirSync(path.join(pageDir, 'examples')).filter((n) => n.endsWith('.html') && n !== 'index.html');
      const listed = new Set(entries.map((e) => e.href));
      const unlisted = [...new Set([...built, ...kExamplePages])].filter((n) => !listed.has(n));
      check(unlisted.length === 0 && entries.every((e) => e.picture) && watch.errors.length === 0,
            'the index page shows every example page with its picture',
            `${entries.map((e) => `${e.href}${e.picture ? '' : ' (no picture)'}`).join(' ')}` +
                `${unlisted.length ? `; not on the index: ${unlisted.join(' ')}` : ''}`);
      await screenshot(page, 'examples-index.png');
      await close();
      for (const entry of entries) {
        const example = await openPage(browser);
        await example.page.goto(`${origin}/examples/${entry.href}`);
        if (entry.href.startsWith('../net-chat/')) {
          // The chat is a page of text that joins a desktop host (the cross-play test plays it): here
          // it must open with its join form and no console errors.
          const ready = await waitFor(example.page, () => !!document.querySelector('form#join input[type=submit]'), 10000);
          await sleep(1000);
          check(ready && example.watch.errors.length === 0, `the example ${entry.href} opens without console errors`,
                example.watch.errors.join(' | '));
          await example.close();
          continue;
        }
        const drawn = await waitFor(example.page, drawsSomething, 20000);
        await sleep(1000);
        check(drawn && example.watch.errors.length === 0, `the example ${entry.href} draws without console errors`,
              example.watch.errors.join(' | '));
        const own = kExampleChecks[path.basename(entry.href)];
        if (drawn && own) {
          const {ok, what, detail} = await own(example.page);
          check(ok && example.watch.errors.length === 0, `the example ${entry.href}: ${what}`,
                [detail, ...example.watch.errors].join(' | '));
        }
        await screenshot(example.page, `example-${path.basename(entry.href, '.html')}.png`);
        await example.close();
      }
    } else {
      console.log('note: no examples/index.html in the page folder; the examples are not checked');
    }

    // 12. The game template, built against the web SDK as a game maker builds it.
    if (fs.existsSync(path.join(pageDir, 'template', 'bounce.html'))) {
      const {page, watch, close} = await openPage(browser);
      await page.goto(`${origin}/template/bounce.html`);
      const drawn = await waitFor(page, drawsSomething, 20000);
      check(drawn && watch.errors.length === 0, 'the template game built with the web SDK draws in its page',
            watch.errors.join(' | '));
      await close();
    } else {
      console.log('note: no template/bounce.html in the page folder; the web SDK is not checked');
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  console.log(`web: ${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

main().catch((error) => {
  console.error(`page-test.js: ${error.stack || error}`);
  console.log(`web: ${passed} passed, ${failed + 1} failed`);
  process.exitCode = 1;
});
