// What the page's end-to-end tests need: the real `plicora --serve`, Debian's Chromium driven
// with a fresh profile, and small PDFs made on the spot.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { pdfText } from '../../web/tests/pdfText.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const modulesDir = process.env.PLICORA_NODE_MODULES ?? path.join(here, '..', '..', 'web', 'node_modules');
const requireModule = createRequire(path.join(modulesDir, 'noop.js'));

export const CHROMIUM = '/usr/bin/chromium';

const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Starts `plicora --serve --port 0` and waits for the address it prints.
export function startServer(binary = process.env.PLICORA_BIN) {
  if (!binary) throw new Error('PLICORA_BIN names no program');
  const child = spawn(binary, ['--serve', '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    let printed = '';
    const onOutput = (chunk) => {
      printed += chunk;
      const match = /http:\/\/127\.0\.0\.1:\d+\/?/.exec(printed);
      if (!match) return;
      const url = match[0].endsWith('/') ? match[0] : `${match[0]}/`;
      resolve({ url, stop: () => stopServer(child) });
    };
    child.stdout.setEncoding('utf8').on('data', onOutput);
    child.stderr.setEncoding('utf8').on('data', onOutput);
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`plicora --serve ended (${code}) before serving: ${printed}`)));
  });
}

function stopServer(child) {
  if (child.exitCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    child.on('exit', () => resolve());
    child.kill('SIGTERM');
  });
}

// For the tests of a suite: the server and a browser, started before the first test and ended after
// the last; `served.open` opens a tab on the page as `openPage` does.
export function serveToBrowser() {
  const served = { open: (...init) => openPage(served.browser.context, served.server.url, ...init) };
  before(async () => {
    served.server = await startServer();
    served.browser = await launchBrowser();
  });
  after(async () => {
    await served.browser?.close();
    await served.server?.stop();
  });
  return served;
}

// A browser with a profile of its own, removed again by `close`.
// Without Chromium the tests fail, naming its package, rather than pass untested.
export async function launchBrowser(options = {}) {
  if (!existsSync(CHROMIUM)) {
    throw new Error(`${CHROMIUM} is not installed (Debian package chromium; scripts/install-deps.sh installs it)`);
  }
  const { chromium } = requireModule('playwright-core');
  const profile = await mkdtemp(path.join(os.tmpdir(), 'plicora-e2e-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: CHROMIUM_FLAGS,
    acceptDownloads: true,
    viewport: { width: 1200, height: 800 },
    ...options,
  });
  return {
    context,
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// A page's number in large type.
export function numberedPage(n) {
  return `BT /F1 144 Tf 220 340 Td (${n}) Tj ET`;
}

// The colour of page n in `colouredPage`, in 0 to 255: red n × 10, green 255 − n × 10, blue 128.
export function pageColour(n) {
  return [n * 10, 255 - n * 10, 128];
}

// A page filled with its colour under a black band across its top quarter, its number in white in
// the band's left part: an upright page has the band at its top.
export function colouredPage(n) {
  const [red, green, blue] = pageColour(n).map((value) => (value / 255).toFixed(4));
  return `${red} ${green} ${blue} rg 0 0 612 792 re f 0 g 0 594 612 198 re f 1 g BT /F1 144 Tf 30 640 Td (${n}) Tj ET`;
}

// A PDF of `pageCount` pages, each drawn by `pageContent` and of the size `pageSize` gives from its
// number (Letter by default).
export function makePdf(pageCount, pageContent = numberedPage, pageSize = () => [612, 792]) {
  return pdfOfPages(Array.from({ length: pageCount }, (_, index) => ({
    content: pageContent(index + 1),
    entries: `/MediaBox [0 0 ${pageSize(index + 1).join(' ')}]`,
  })));
}

// A PDF of the given pages: each is `{ content, entries }`, its content stream and the entries of
// its page dictionary that say its boxes and turn (a /MediaBox at least).
export function pdfOfPages(pages) {
  const objects = ['<< /Type /Catalog /Pages 2 0 R >>', null, '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>'];
  const kids = [];
  for (const { content, entries } of pages) {
    objects.push(`<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
    const contentRef = objects.length;
    objects.push(`<< /Type /Page /Parent 2 0 R ${entries} /Contents ${contentRef} 0 R /Resources << /Font << /F1 3 0 R >> >> >>`);
    kids.push(`${objects.length} 0 R`);
  }
  objects[1] = `<< /Type /Pages /Kids [${kids.join(' ')}] /Count ${pages.length} >>`;
  return Buffer.from(pdfText(objects), 'latin1');
}

// The accessibility rules' violations of impact "serious" or "critical" on the page as it stands,
// each as "rule: the elements it names". The rules run in the page through the debugging protocol,
// which the page's content security policy does not govern.
export async function seriousViolations(page) {
  const loaded = await page.evaluate(() => typeof window.axe === 'object');
  if (!loaded) await page.evaluate(readFileSync(requireModule.resolve('axe-core/axe.min.js'), 'utf8'));
  const violations = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] })).violations);
  return violations
    .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
    .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`);
}

// A desktop shell for the page: it records every command in `window.sentCommands` and answers
// from `answers` (null for the others); an answer "never" never comes.
export function desktopShell(answers) {
  window.sentCommands = [];
  window.webkit = {
    messageHandlers: {
      plicora: {
        postMessage: ({ command }) => {
          window.sentCommands.push(command);
          if (answers[command] === 'never') return new Promise(() => undefined);
          return Promise.resolve(answers[command] ?? null);
        },
      },
    },
  };
}

// A new tab on the served page, once the page reports that it is ready; `initScript` runs in the
// page before the page's own scripts, given `initArgument`.
export async function openPage(context, url, initScript, initArgument) {
  const page = await context.newPage();
  if (initScript) await page.addInitScript(initScript, initArgument);
  const ready = page.waitForEvent('console', (message) => message.text() === 'plicora: ready');
  await page.goto(url);
  await ready;
  return page;
}

export async function textOf(page, id) {
  return page.evaluate((elementId) => document.getElementById(elementId).textContent, id);
}

// Waits until the element's text equals a string or matches a pattern.
export async function waitForText(page, id, expected) {
  const matches = typeof expected === 'string' ? (text) => text === expected : (text) => expected.test(text);
  try {
    await page.waitForFunction(
      ([elementId, wanted, isPattern]) => {
        const text = document.getElementById(elementId).textContent;
        return isPattern ? new RegExp(wanted).test(text) : text === wanted;
      },
      [id, typeof expected === 'string' ? expected : expected.source, typeof expected !== 'string'],
      { timeout: 20000 },
    );
  } catch {
    const actual = await textOf(page, id);
    assert.ok(matches(actual), `#${id} reads "${actual}", expected ${expected}`);
  }
}

// Opens a made PDF through the Open button's file picker, or through `open` (a key press, say);
// `pageContent` draws each page as in `makePdf`.
export async function openMadePdf(page, name, pageCount, open = () => page.click('#open-btn'), pageContent = numberedPage) {
  const chooser = page.waitForEvent('filechooser');
  // Listening turns on the browser's interception of file choosers without waiting for it; a
  // round trip makes sure it is on before a key press, which is quicker than a click, opens one.
  await page.evaluate(() => undefined);
  await open();
  await (await chooser).setFiles({ name, mimeType: 'application/pdf', buffer: makePdf(pageCount, pageContent) });
  await waitForText(page, 'status-file', `${name} — ${pageCount} pages`);
}

// Types a number into a field and leaves it, which commits the value.
export async function commitNumber(page, id, value) {
  await page.fill(`#${id}`, value);
  await page.press(`#${id}`, 'Tab');
}

// The status bar's messages from now on, in order, as the page logs them: the list grows as they
// come.
export function loggedStatuses(page) {
  const statuses = [];
  page.on('console', (message) => {
    const [, status] = /^plicora: status (.*)$/s.exec(message.text()) ?? [];
    if (status !== undefined) statuses.push(status);
  });
  return statuses;
}
