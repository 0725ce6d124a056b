// How quickly the page's preview follows a person in headless Chromium against `plicora --serve`.
// The page composes each sheet face on its canvas from the engine's face plan and the source
// pages that its renderer draws once into a bitmap cache. bench/preview-draws.js, run in the page
// before its own scripts, records when a composed face reaches the preview canvas ("face": the
// face is on the canvas and shows at the next frame) and when the page marks the canvas
// completely drawn, any sharper redraw done ("settled"); the engine requests (/api/open,
// /api/plan) are timed to their answer's end. All in the page's clock.
//
//   node bench/interactive.mjs PLICORA INPUT.pdf [ROUNDS]
//
// The report, each figure with its goal, as plicora-bench-desktop gives it for the desktop window:
// opening INPUT 2 s after the page has loaded, from the file chosen to its first sheet drawn (goal
// for the 2000-page input: 800 ms); ROUNDS setting changes (default 20), the paper switched
// between a4 and letter and the booklet's creep changed in turn, each once the face before is
// drawn and the canvas has been quiet for a moment: change to the new face, median and 95th
// percentile (goals 30 and 60 ms), settled median (goal 150 ms); the creep slider dragged (0 to 0.75 pt), a
// step sent every 16 ms for 2 s: faces composed per second (goal 30) and the last face after the
// last step sent (goal 100 ms); next and previous sheet (goal 50 ms) and a far sheet, End and Home
// (goal 200 ms); the page's renderer process's resident memory after the first ROUNDS changes,
// after 480 more changes, and after 100 sheets paged through then (goal: at most 64 MiB more than
// the first), the same less the pixels that the page's canvases and bitmaps hold, the bytes of
// the PNG files that the page's cache keeps of pages; each also once the page has been left alone
// for REST_MS (what it holds at rest: its script engines collect their garbage and hand memory
// back on their own when nothing happens for a few seconds; the goal's figure), and once the
// page's garbage is collected.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const QUIET_MS = 500;
const PAGE_UP_MS = 2000;
const GC_SETTLE_MS = 1000;
const REST_MS = 15_000;
const LATER_CHANGES = 480;
const PAGED_SHEETS = 100;
// Creeps that fit the 2000-page input's booklet too.
const CREEPS = [0.25, 0.5, 0.75, 0.5, 0];
const DRAG_CREEPS = [0, 0.25, 0.5, 0.75];
const GOALS = { faceMedian: 30, faceP95: 60, settled: 150, perSecond: 30, lastFace: 100, next: 50, far: 200, open: 800, memory: 64 };
// The page's npm packages: those the build installed (PLICORA_NODE_MODULES, as bench/run.sh sets
// it), else web/node_modules.
const modulesDir = path.resolve(process.env.PLICORA_NODE_MODULES ?? fileURLToPath(new URL('../web/node_modules', import.meta.url)));
const { chromium } = createRequire(`${modulesDir}/noop.js`)('playwright-core');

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

// Runs in the page before its own scripts: times every engine request in the page's own clock.
function timeEngineRequests() {
  const requests = [];
  window.__engineRequests = requests;
  const pageFetch = window.fetch.bind(window);
  window.fetch = async (url, init) => {
    const kind = String(url).match(/\/api\/(open|plan)\b/)?.[1];
    if (!kind) return pageFetch(url, init);
    const request = { kind, sent: performance.now(), received: 0 };
    requests.push(request);
    const response = await pageFetch(url, init);
    const body = await response.arrayBuffer();
    request.received = performance.now();
    return new Response(body, { status: response.status, headers: response.headers });
  };
}

const median = (values) => {
  const sorted = values.filter(Number.isFinite).sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
// The value below which 95 % of the values lie (nearest rank).
const p95 = (values) => {
  const sorted = values.filter(Number.isFinite).sort((a, b) => a - b);
  return sorted.length === 0 ? NaN : sorted[Math.max(1, Math.ceil(0.95 * sorted.length)) - 1];
};
const verdict = (figure, goal) => (figure <= goal ? 'met' : 'MISSED');
const ms = (value) => (Number.isFinite(value) ? value.toFixed(0) : '-');

// The resident memory (MiB) of the largest of Chromium's renderer processes started under this
// one: the page's.
function rendererMiB() {
  const parents = new Map();
  const commands = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      commands.set(Number(name), readFileSync(`/proc/${name}/cmdline`, 'utf8'));
    } catch {
      // The process ended meanwhile.
    }
  }
  const under = (pid) => {
    for (let up = parents.get(pid); up > 1; up = parents.get(up)) if (up === process.pid) return true;
    return false;
  };
  let largest = NaN;
  for (const [pid, command] of commands) {
    if (!command.includes('--type=renderer') || !under(pid)) continue;
    try {
      const kilobytes = Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]);
      largest = Number.isFinite(largest) ? Math.max(largest, kilobytes / 1024) : kilobytes / 1024;
    } catch {
      // The process ended meanwhile.
    }
  }
  return largest;
}

const bench = (page, script, arg) => page.evaluate(script, arg);

// Waits until the canvas has been marked drawn after the page's moment `after` and has been quiet
// for QUIET_MS; answers the figures since `after`.
async function settleAfter(page, after) {
  await page.waitForFunction(({ after, quiet }) => window.__bench.settled(after, quiet), { after, quiet: QUIET_MS }, { polling: 20, timeout: 120_000 });
  return bench(page, (after) => window.__bench.since(after), after);
}

// The time of the first engine request of `kind` sent after `after`.
function requestSpan(page, kind, after) {
  return bench(
    page,
    ({ kind, after }) => {
      const request = window.__engineRequests.find((r) => r.kind === kind && r.sent >= after && r.received);
      return request ? request.received - request.sent : NaN;
    },
    { kind, after },
  );
}

async function openDocument(page, input) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#open-btn')]);
  const chosen = await bench(page, () => performance.now());
  await chooser.setFiles(input);
  const figures = await settleAfter(page, chosen);
  const opening = await requestSpan(page, 'open', chosen);
  const plan = await requestSpan(page, 'plan', chosen);
  console.log(
    `Opening to the first sheet: on the canvas ${ms(figures.visible)} ms, drawn (settled) ${ms(figures.settled)} ms ` +
      `(open ${ms(opening)}, first plan ${ms(plan)}); goal for the 2000-page input <= ${GOALS.open} ms: ${verdict(figures.settled, GOALS.open)}\n`,
  );
}

function printChange(label, what, face, plan, settled) {
  console.log(`  ${label.padEnd(7)} ${what.padEnd(12)}${ms(face).padStart(7)}${ms(plan).padStart(7)}${ms(settled).padStart(9)}`);
}

async function changes(page, rounds) {
  console.log('Setting change to the new face (ms; the page asks at once, no debounce):');
  console.log(`  ${'round'.padEnd(7)} ${'change'.padEnd(12)}${'face'.padStart(7)}${'plan'.padStart(7)}${'settled'.padStart(9)}`);
  const faces = [];
  const plans = [];
  const settles = [];
  for (let round = 0; round < rounds; round++) {
    const paper = round % 4 === 0 ? 'a4' : 'letter';
    const creep = CREEPS[(round >> 1) % CREEPS.length];
    const what = round % 2 === 0 ? `paper ${paper}` : `creep ${creep}`;
    const at = await bench(page, ({ round, paper, creep }) => (round % 2 === 0 ? window.__bench.change('paper', paper, 'change') : window.__bench.change('creep', creep, 'input')), { round, paper, creep });
    const figures = await settleAfter(page, at);
    const plan = await requestSpan(page, 'plan', at);
    faces.push(figures.visible ?? NaN);
    plans.push(plan);
    settles.push(figures.settled ?? NaN);
    printChange(String(round + 1), what, faces.at(-1), plan, settles.at(-1));
  }
  printChange('median', '', median(faces), median(plans), median(settles));
  printChange('p95', '', p95(faces), p95(plans), p95(settles));
  console.log(
    `  goals: face median <= ${GOALS.faceMedian} ms: ${verdict(median(faces), GOALS.faceMedian)}; face p95 <= ${GOALS.faceP95} ms: ` +
      `${verdict(p95(faces), GOALS.faceP95)}; settled median <= ${GOALS.settled} ms: ${verdict(median(settles), GOALS.settled)}\n`,
  );
}

const STEP_MS = 16;
const DRAG_MS = 2000;

// The creep slider dragged back and forth: a step sent to the page every 16 ms for 2 s, whether
// the page is busy or not (each waits in the browser until the page gets to it).
async function drag(page) {
  await bench(page, () => window.__bench.startDrag());
  const steps = Math.floor(DRAG_MS / STEP_MS) + 1;
  const cycle = 2 * DRAG_CREEPS.length - 2;
  const start = performance.now();
  const sent = [];
  for (let step = 0; step < steps; step++) {
    const wait = start + step * STEP_MS - performance.now();
    if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
    const at = step % cycle;
    const value = DRAG_CREEPS[at < DRAG_CREEPS.length ? at : cycle - at];
    sent.push(bench(page, ({ value, sentAt }) => window.__bench.dragStep('creep', value, sentAt), { value, sentAt: performance.timeOrigin + performance.now() }));
  }
  await Promise.all(sent);
  const lastSent = await bench(page, () => window.__bench.drag.sent.at(-1));
  await settleAfter(page, lastSent);
  const figures = await bench(page, () => window.__bench.dragFigures());
  console.log(
    `Creep slider dragged (0 to ${DRAG_CREEPS.at(-1)} pt): ${figures.events} steps sent in ${ms(figures.spanMs)} ms, ${figures.faces} faces composed meanwhile: ` +
      `${figures.perSecond.toFixed(1)} per second (goal >= ${GOALS.perSecond}: ${figures.perSecond >= GOALS.perSecond ? 'met' : 'MISSED'}); ` +
      `the last face ${ms(figures.lastDelay)} ms after the last step sent (goal <= ${GOALS.lastFace} ms: ${verdict(figures.lastDelay, GOALS.lastFace)}), ` +
      `the last step handled after ${ms(figures.lastHandledDelay)} ms, marked drawn after ${ms(figures.lastMarkDelay)} ms\n`,
  );
}

async function moves(page, steps, title, goal) {
  const faces = [];
  const settles = [];
  const shown = [];
  for (const step of steps) {
    const at = await bench(page, (step) => (step === 'End' || step === 'Home' ? window.__bench.key(step) : window.__bench.click(step)), step);
    const figures = await settleAfter(page, at);
    faces.push(figures.visible ?? NaN);
    settles.push(figures.settled ?? NaN);
    shown.push(figures.face);
  }
  console.log(
    `${title} (${steps.length} moves, faces ${shown.join(' ')}): on the canvas each ${faces.map(ms).join(' ')} ms; median ${ms(median(faces))} ms, ` +
      `largest ${ms(Math.max(...faces))} ms (goal <= ${goal} ms: median ${verdict(median(faces), goal)}, largest ${verdict(Math.max(...faces), goal)}); ` +
      `settled median ${ms(median(settles))} ms`,
  );
}

// The renderer process's resident memory and what of it the page's canvases and bitmaps hold (the
// bitmap cache's pages and the preview), MiB; its resident memory once the page has been left
// alone for REST_MS; then once the page's garbage is collected (twice, so that what the first
// collection freed the objects of goes too), which is what the page still holds.
async function memoryNow(page) {
  const resident = rendererMiB();
  const canvases = await bench(page, () => window.__bench.canvasMiB());
  const blobs = await bench(page, () => window.__bench.blobMiB());
  await page.waitForTimeout(REST_MS);
  const rested = rendererMiB();
  await bench(page, () => {
    gc();
    gc();
  });
  await page.waitForTimeout(GC_SETTLE_MS);
  return { resident, canvases, blobs, rested, collected: rendererMiB() };
}

const signed = (value) => `${value >= 0 ? '+' : ''}${ms(value)}`;

async function longRun(page, rounds, before) {
  const memoryBefore = before.resident;
  // After the dragged slider and the sheet moves, before the changes.
  const memoryMoved = rendererMiB();
  await bench(page, ({ count, creeps }) => window.__bench.startChanges(count, creeps), { count: LATER_CHANGES, creeps: CREEPS });
  await page.waitForFunction(() => window.__bench.series.done, null, { polling: 200, timeout: 900_000 });
  const series = await bench(page, () => window.__bench.series);
  const changed = await memoryNow(page);
  const memoryChanged = changed.resident;
  await bench(page, (count) => window.__bench.startPaging(count), PAGED_SHEETS);
  await page.waitForFunction(() => window.__bench.paging.done, null, { polling: 200, timeout: 900_000 });
  const paging = await bench(page, () => window.__bench.paging);
  await page.waitForTimeout(1000);
  const after = await memoryNow(page);
  const memoryAfter = after.resident;
  const faces = series.figures.map((f) => f.visible ?? NaN);
  const settles = series.figures.map((f) => f.settled ?? NaN);
  const paged = paging.figures.map((f) => f.visible ?? NaN);
  console.log(
    `${LATER_CHANGES} more changes in a row (each once the face before is drawn; ${series.failed} not drawn): face median ` +
      `${ms(median(faces))} ms, p95 ${ms(p95(faces))} ms; settled median ${ms(median(settles))} ms`,
  );
  console.log(`Then ${PAGED_SHEETS} sheets paged through (${paging.failed} not drawn): on the canvas median ${ms(median(paged))} ms, p95 ${ms(p95(paged))} ms`);
  console.log(
    `Renderer process resident memory: ${ms(memoryBefore)} MiB after the first ${rounds} changes, ${ms(memoryMoved)} MiB after the dragged slider and ` +
      `the sheet moves, ${ms(memoryChanged)} MiB after ` +
      `${rounds + LATER_CHANGES} changes, ${ms(memoryAfter)} MiB after them and ${PAGED_SHEETS} sheets: ${memoryAfter - memoryBefore >= 0 ? '+' : ''}${ms(memoryAfter - memoryBefore)} MiB ` +
      `(goal <= ${GOALS.memory} MiB more: ${verdict(memoryAfter - memoryBefore, GOALS.memory)})`,
  );
  const withoutCanvases = memoryAfter - after.canvases - (memoryBefore - before.canvases);
  console.log(
    `  of which the page's canvases and bitmaps (the bitmap cache's pages and the preview) hold ${ms(before.canvases)} MiB after the first ${rounds} changes ` +
      `and ${ms(after.canvases)} MiB at the end; without them: ${withoutCanvases >= 0 ? '+' : ''}${ms(withoutCanvases)} MiB ` +
      `(goal <= ${GOALS.memory} MiB more: ${verdict(withoutCanvases, GOALS.memory)})`,
  );
  console.log(
    `  at rest (left alone for ${REST_MS / 1000} s): ${ms(before.rested)} MiB after the first ${rounds} changes, ${ms(changed.rested)} MiB after ` +
      `${rounds + LATER_CHANGES} changes, ${ms(after.rested)} MiB after the ${PAGED_SHEETS} sheets: ${signed(after.rested - before.rested)} MiB ` +
      `(goal <= ${GOALS.memory} MiB more: ${verdict(after.rested - before.rested, GOALS.memory)})`,
  );
  console.log(`  the PNG files that the page's cache keeps of pages: ${ms(before.blobs)} MiB after the first ${rounds} changes and ${ms(after.blobs)} MiB at the end`);
  console.log(
    `  once the page's garbage is collected: ${ms(before.collected)} MiB after the first ${rounds} changes, ${ms(changed.collected)} MiB after ` +
      `${rounds + LATER_CHANGES} changes (${signed(changed.collected - before.collected)} MiB), ${ms(after.collected)} MiB after the ` +
      `${PAGED_SHEETS} sheets: ${signed(after.collected - before.collected)} MiB, without the canvases and bitmaps ` +
      `${signed(after.collected - after.canvases - (before.collected - before.canvases))} MiB`,
  );
}

async function main([plicora, input, rounds = '20']) {
  if (!plicora || !input) throw new Error('usage: node bench/interactive.mjs PLICORA INPUT.pdf [ROUNDS]');
  const { server, address } = await startServer(plicora);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--js-flags=--expose-gc'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await page.addInitScript({ path: fileURLToPath(new URL('preview-draws.js', import.meta.url)) });
    await page.addInitScript(timeEngineRequests);
    await page.goto(address);
    // A person opens a document in a page that has been up for a moment.
    await page.waitForTimeout(PAGE_UP_MS);
    await openDocument(page, input);
    await changes(page, Number(rounds));
    const memoryBefore = await memoryNow(page);
    await drag(page);
    await moves(page, [...Array(5).fill('next-sheet'), ...Array(5).fill('prev-sheet')], 'Next and previous sheet', GOALS.next);
    await moves(page, ['End', 'Home', 'End', 'Home', 'End', 'Home'], 'Far sheet (End, Home)', GOALS.far);
    console.log('');
    await longRun(page, Number(rounds), memoryBefore);
  } finally {
    await browser.close();
    server.kill();
  }
}

main(process.argv.slice(2)).catch((error) => {
  console.error(`interactive.mjs: ${error.message}`);
  process.exit(1);
});
