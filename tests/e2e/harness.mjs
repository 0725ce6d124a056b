// What the page's end-to-end tests need: the real `plicora --serve`, Debian's Chromium driven
// with a fresh profile, and small PDFs made on the spot.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { pdfText } from '../support/pdf-text.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const modulesDir = process.env.PLICORA_NODE_MODULES ?? path.join(here, '..', '..', 'web', 'node_modules');
const requireModule = createRequire(path.join(modulesDir, 'noop.js'));

export const CHROMIUM = '/usr/bin/chromium';
export const chromiumMissing = existsSync(CHROMIUM) ? false : `${CHROMIUM} is not installed`;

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

// A browser with a profile of its own, removed again by `close`.
export async function launchBrowser(options = {}) {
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

// A PDF of `pageCount` letter pages, each with its number in large type.
export function makePdf(pageCount) {
  const objects = ['<< /Type /Catalog /Pages 2 0 R >>', null, '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>'];
  const kids = [];
  for (let n = 1; n <= pageCount; n++) {
    const content = `BT /F1 144 Tf 220 340 Td (${n}) Tj ET`;
    objects.push(`<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
    const contentRef = objects.length;
    objects.push(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents ${contentRef} 0 R /Resources << /Font << /F1 3 0 R >> >> >>`);
    kids.push(`${objects.length} 0 R`);
  }
  objects[1] = `<< /Type /Pages /Kids [${kids.join(' ')}] /Count ${pageCount} >>`;
  return Buffer.from(pdfText(objects), 'latin1');
}
