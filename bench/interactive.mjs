// How long the page takes, after a setting changes, to show the new sheet: measured in headless
// Chromium against `plicora --serve`. The page first asks for the face shown alone and draws it
// (face), then asks for the whole output and draws the face again from it (total); the engine
// requests (the engine on the document that the server keeps) are timed to their answer's end.
//
//   node bench/interactive.mjs PLICORA INPUT.pdf [ROUNDS]
//
// The document is opened 2 s after the page. Each round switches the paper between letter and
// a4. The 200 ms debounce before a regeneration is left out of every figure. Drawing ends at the
// preview canvas's last drawing call, found by watching the canvas's drawing methods.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const DEBOUNCE_MS = 200;
const QUIET_MS = 750;
const PAGE_UP_MS = 2000;
const root = fileURLToPath(new URL('..', import.meta.url));
const { chromium } = createRequire(`${root}web/package.json`)('playwright-core');

// Starts `plicora --serve` on a free port; resolves with the server process and its address.
function startServer(plicora) {
  const server = spawn(plicora, ['--serve', '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let printed = '';
    server.stdout.on('data', (chunk) => {
      printed += chunk;
      const address = printed.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (address) resolve({ server, address: address[0] });
    });
    server.on('exit', (code) => reject(new Error(`plicora --serve ended with code ${code}`)));
  });
}

// Runs in the page before its own scripts: times every engine request in the page's own clock
// (performance.now()), with the preview's last drawing call before it was sent.
function timeEngineRequests() {
  const requests = [];
  window.__engineRequests = requests;
  const pageFetch = window.fetch.bind(window);
  window.fetch = async (url, init) => {
    if (!String(url).includes('/api/impose')) return pageFetch(url, init);
    const whole = !String(url).includes('/api/impose-sheet');
    const request = { whole, sent: performance.now(), drawnBefore: window.__previewDraws.last };
    const response = await pageFetch(url, init);
    request.answered = performance.now();
    const body = await response.arrayBuffer();
    request.received = performance.now();
    requests.push(request);
    return new Response(body, { status: response.status, headers: response.headers });
  };
}

// Waits until the preview canvas, drawn on after the page's moment `after`, has had no drawing
// call for QUIET_MS.
async function drawingSettled(page, after) {
  await page.waitForFunction(
    ({ after, quiet }) => {
      const lastDraw = window.__previewDraws.last;
      return lastDraw > after && performance.now() - lastDraw > quiet;
    },
    { after, quiet: QUIET_MS },
    { polling: 50, timeout: 120_000 },
  );
}

// The page's moment when the newest request for a whole output sent after `after` had been
// received.
async function answerReceived(page, after) {
  const answered = await page.waitForFunction(
    (after) => window.__engineRequests.findLast((r) => r.whole && r.sent > after && r.received)?.received,
    after,
    { polling: 20, timeout: 120_000 },
  );
  return answered.jsonValue();
}

// Opens the input and returns the time from the file chosen to its first sheet drawn: the face
// that the preview drew before the page asked for the whole output, or the whole output's sheet
// where the page asks for no face alone.
async function openDocument(page, input) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#open-btn')]);
  const chosen = await page.evaluate(() => performance.now());
  await chooser.setFiles(input);
  await drawingSettled(page, await answerReceived(page, chosen));
  const drawn = await page.evaluate((after) => {
    const made = window.__engineRequests.filter((r) => r.sent > after);
    return made.some((r) => !r.whole) ? made.find((r) => r.whole).drawnBefore : window.__previewDraws.last;
  }, chosen);
  return drawn - chosen;
}

// Changes the paper and returns the round's figures in milliseconds.
async function regenerate(page, paper) {
  const changed = await page.evaluate((value) => {
    const select = document.getElementById('paper');
    select.value = value;
    const at = performance.now();
    select.dispatchEvent(new Event('change', { bubbles: true }));
    return at;
  }, paper);
  await drawingSettled(page, await answerReceived(page, changed));
  const { requests, lastDraw } = await page.evaluate(() => ({
    requests: window.__engineRequests,
    lastDraw: window.__previewDraws.last,
  }));
  const made = requests.filter((r) => r.sent > changed);
  const whole = made.findLast((r) => r.whole);
  const face = made.find((r) => !r.whole);
  return {
    face: face ? whole.drawnBefore - changed - DEBOUNCE_MS : NaN,
    'face req': face ? face.received - face.sent : NaN,
    total: lastDraw - changed - DEBOUNCE_MS,
    'whole req': whole.received - whole.sent,
    drawing: lastDraw - whole.received,
  };
}

const PARTS = ['face', 'face req', 'total', 'whole req', 'drawing'];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

async function main([plicora, input, rounds = '7']) {
  if (!plicora || !input) throw new Error('usage: node bench/interactive.mjs PLICORA INPUT.pdf [ROUNDS]');
  const { server, address } = await startServer(plicora);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await page.addInitScript({ path: fileURLToPath(new URL('preview-draws.js', import.meta.url)) });
    await page.addInitScript(timeEngineRequests);
    await page.goto(address);
    // A person opens a document in a page that has been up for a moment.
    await page.waitForTimeout(PAGE_UP_MS);
    console.log(`Opening to the first face drawn: ${(await openDocument(page, input)).toFixed(0)} ms`);
    const results = [];
    for (let round = 0; round < Number(rounds); round++) {
      results.push(await regenerate(page, round % 2 ? 'letter' : 'a4'));
    }
    console.log('Setting change to new sheet drawn (ms, without the 200 ms debounce):');
    console.log(`  ${'round'.padEnd(7)}${PARTS.map((part) => part.padStart(10)).join('')}`);
    const row = (label, figures) =>
      console.log(`  ${label.padEnd(7)}${PARTS.map((part) => figures[part].toFixed(0).padStart(10)).join('')}`);
    results.forEach((figures, round) => row(String(round + 1), figures));
    row('median', Object.fromEntries(PARTS.map((part) => [part, median(results.map((r) => r[part]))])));
  } finally {
    await browser.close();
    server.kill();
  }
}

main(process.argv.slice(2)).catch((error) => {
  console.error(`interactive.mjs: ${error.message}`);
  process.exit(1);
});
