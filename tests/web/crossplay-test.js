// Cross-play: a desktop host, a desktop client and a page in headless Chromium (Debian's) in one
// chat session of the message service.
//
//   node crossplay-test.js PAGE_DIR NET_CHAT
//
// PAGE_DIR is the browser build (build-web/, with net-chat/net-chat.html); NET_CHAT the desktop
// build's net-chat program. Checks, each a line "ok ..." or "FAILED ...", and a closing
// "N passed, N failed":
//   - all three join one session and texts go all three ways;
//   - the page's link is lost for 4 s: nothing sent meanwhile, either way, is lost;
//   - a flood of WebSocket connects from a page leaves the host's memory bounded, and the chat works;
//   - the page fetches a file of the test's server byte for byte, and a forbidden fetch fails;
//   - the page sees the host end the session.
// Prints the time a text takes from the page through the host to the desktop client (median of
// several) as a "measured" line. Chromium runs with a new empty profile and fetches only the pages.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {startServer} = require('./serve.js');

const [pageDir, netChat] = process.argv.slice(2);
if (!netChat) {
  console.error('usage: node crossplay-test.js PAGE_DIR NET_CHAT');
  process.exit(2);
}
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
// A port of its own, for UDP and TCP alike, away from the default so a chat on this machine is left
// alone.
const chatPort = 27000 + (process.pid % 900) + 50;
const kOutageMs = 4000;
const kFloodConnects = 200;
const kFloodMemoryBudgetKb = 24 * 1024;

let passed = 0;
let failed = 0;
function check(ok, what, detail) {
  if (ok) {
    passed++;
    console.log(`ok ${what}`);
  } else {
    failed++;
    console.log(`FAILED ${what}${detail ? ` (${detail})` : ''}`);
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A desktop net-chat with its output collected.
function startChat(args) {
  const child = spawn(netChat, args, {stdio: ['pipe', 'pipe', 'pipe']});
  const chat = {child, output: '', seen: []};
  child.stdout.on('data', (data) => {
    chat.output += data;
    chat.seen.push({at: Date.now(), text: String(data)});
  });
  child.stderr.on('data', (data) => {
    chat.output += data;
  });
  chat.say = (line) => child.stdin.write(`${line}\n`);
  return chat;
}

async function until(condition, ms) {
  const deadline = Date.now() + ms;
  for (;;) {
    if (await condition()) return true;
    if (Date.now() >= deadline) return false;
    await sleep(20);
  }
}

function residentKb(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const match = /VmRSS:\s+(\d+)/.exec(status);
  return match ? Number(match[1]) : 0;
}

async function main() {
  const server = await startServer(pageDir, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pairly-crossplay-'));
  const children = [];
  let browser;
  try {
    const host = startChat(['host', 'hanna', String(chatPort)]);
    children.push(host.child);
    check(await until(() => host.output.includes('* you are hanna'), 5000), 'the desktop host serves', host.output);
    const desk = startChat(['join', '127.0.0.1', 'dora', String(chatPort)]);
    children.push(desk.child);
    check(await until(() => desk.output.includes('* you are dora'), 5000), 'the desktop client joins', desk.output);

    browser = await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      userDataDir: profile,
      args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync'],
    });
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error') errors.push(message.text());
    });
    await page.goto(`${origin}/net-chat/net-chat.html?host=127.0.0.1&port=${chatPort}&name=wanda`);
    const pageLog = () => page.evaluate(() => document.getElementById('log').textContent);
    const pageSays = (line) => page.evaluate((text) => Module.typedLines.push(text), line);
    check(await until(async () => (await pageLog()).includes('* you are wanda'), 8000),
          'the page joins the desktop host', `${await pageLog()} ${errors.join(' | ')}`);

    // 1. Texts all three ways.
    host.say('from the host');
    desk.say('from the desktop client');
    await pageSays('from the page');
    const all = await until(async () => {
      const log = await pageLog();
      return log.includes('[hanna] from the host') && log.includes('[dora] from the desktop client') &&
             host.output.includes('[wanda] from the page') && host.output.includes('[dora] from the desktop client') &&
             desk.output.includes('[wanda] from the page') && desk.output.includes('[hanna] from the host');
    }, 5000);
    check(all, 'texts go all three ways between host, desktop client and page',
          `page: ${JSON.stringify(await pageLog())} host: ${JSON.stringify(host.output)}`);
    await pageSays('/who');
    check(await until(async () => (await pageLog()).includes('* 3 player(s)'), 3000), 'the page sees three players');

    // 2. The time from the page through the host to the desktop client.
    const times = [];
    for (let i = 0; i < 9; i++) {
      const marker = `timing ${i}`;
      const start = Date.now();
      await pageSays(marker);
      if (!(await until(() => desk.output.includes(`[wanda] ${marker}`), 3000))) break;
      const arrival = desk.seen.find((chunk) => chunk.text.includes(`[wanda] ${marker}`));
      times.push(arrival.at - start);
    }
    times.sort((a, b) => a - b);
    check(times.length === 9, 'timed texts arrive at the desktop client');
    if (times.length > 0) {
      console.log(`measured: page -> host -> desktop client: median ${times[Math.floor(times.length / 2)]} ms ` +
                  `(min ${times[0]}, max ${times[times.length - 1]}, ${times.length} texts; includes the chat ` +
                  'programs\' 20 ms polling)');
    }

    // 3. An outage of the page's link: what is sent meanwhile arrives afterwards.
    const dropped = await page.evaluate((ms) => Module._chatOutage(ms), kOutageMs);
    check(dropped === 1, 'the page\'s link can be taken down for the test');
    await sleep(300);
    host.say('host during the outage');
    desk.say('client during the outage');
    await pageSays('page during the outage');
    await sleep(1000);
    check(!(await pageLog()).includes('host during the outage') && !desk.output.includes('page during the outage'),
          'nothing crosses while the link is down');
    const recovered = await until(async () => {
      const log = await pageLog();
      return log.includes('[hanna] host during the outage') && log.includes('[dora] client during the outage') &&
             desk.output.includes('[wanda] page during the outage') &&
             host.output.includes('[wanda] page during the outage');
    }, kOutageMs + 6000);
    check(recovered, `after a ${kOutageMs / 1000} s outage every text sent meanwhile arrives, both ways`,
          JSON.stringify(await pageLog()));
    check(!(await pageLog()).includes('session has ended'), 'the page stays in the session through the outage');

    // 4. A flood of WebSocket connects from another page of the same origin.
    const before = residentKb(host.child.pid);
    const flooder = await context.newPage();
    await flooder.goto(`${origin}/net-chat/net-chat.html`);
    await flooder.evaluate(async (port, count) => {
      const sockets = [];
      for (let i = 0; i < count; i++) {
        const socket = new WebSocket(`ws://127.0.0.1:${port}/`);
        socket.binaryType = 'arraybuffer';
        // Each says hello and sends a datagram of junk, as a flood of would-be players would.
        socket.onopen = () => {
          socket.send(new Uint8Array([67]));
          socket.send(new Uint8Array(2000).fill(83));
        };
        sockets.push(socket);
      }
      await new Promise((resolve) => setTimeout(resolve, 1500));
      window.floodSockets = sockets;
    }, chatPort, kFloodConnects);
    const after = residentKb(host.child.pid);
    check(after - before < kFloodMemoryBudgetKb,
          `${kFloodConnects} WebSocket connects leave the host's memory bounded`,
          `${before} kB before, ${after} kB after`);
    console.log(`measured: host memory ${before} kB before, ${after} kB after ${kFloodConnects} WebSocket connects`);
    await pageSays('after the flood');
    check(await until(() => desk.output.includes('[wanda] after the flood'), 5000),
          'the page\'s texts still arrive after the flood');
    await flooder.close();

    check(errors.length === 0, 'the page ran without errors', errors.join(' | '));

    // 5. The HTTP fetch in the page: a file of the page's own server, byte for byte, into the page's
    // files; a server of another origin that does not allow the page (CORS) answers failure.
    const servedPath = '/net-chat/net-chat.wasm';
    await pageSays(`/fetch 127.0.0.1 ${server.address().port} ${servedPath}`);
    const fetched = await until(async () => (await pageLog()).includes(`* fetched ${servedPath}`), 5000);
    const same = fetched && await page.evaluate(
        (expected) => {
          const bytes = Module.FS.readFile('fetched');
          if (bytes.length !== expected.length) return false;
          return bytes.every((b, i) => b === expected[i]);
        },
        [...fs.readFileSync(path.join(pageDir, servedPath))]);
    check(fetched && same, 'the page fetches a file of its own server byte for byte into its files',
          JSON.stringify(await pageLog()));
    await pageSays(`/fetch localhost ${server.address().port} ${servedPath}`);
    check(await until(async () => (await pageLog()).includes(`* the fetch of ${servedPath} failed`), 5000),
          'a fetch the browser forbids (another origin, no CORS) answers failure', JSON.stringify(await pageLog()));

    // 6. The host ends the session: the page learns it.
    host.say('/quit');
    check(await until(async () => (await pageLog()).includes('* the session has ended'), 5000),
          'the page sees the host end the session', JSON.stringify(await pageLog()));
  } finally {
    if (browser) await browser.close();
    for (const child of children) child.kill();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
