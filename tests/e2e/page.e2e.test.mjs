// The page in headless Chromium against the real `plicora --serve`: its elements, opening a PDF,
// planning and drawing the faces, paging, failing without losing the preview, exporting, presets
// and printing.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  colouredPage,
  commitNumber,
  launchBrowser,
  makePdf,
  openMadePdf,
  openPage as openSharedPage,
  pageColour,
  seriousViolations,
  startServer,
  textOf,
  waitForText,
} from './harness.mjs';

let server;
let browser;

function openPage() {
  return openSharedPage(browser.context, server.url);
}

function openStory(page, pageCount = 6, pageContent) {
  return openMadePdf(page, 'story.pdf', pageCount, undefined, pageContent);
}

async function choose(page, id, value) {
  await page.selectOption(`#${id}`, value);
}

// Dark pixels in the preview: the sheet's page numbers are drawn.
async function previewHasInk(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('preview-canvas');
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    for (let i = 0; i < data.length; i += 4) if (data[i] < 100 && data[i + 1] < 100 && data[i + 2] < 100) return true;
    return false;
  });
}

async function saveDownload(page, click) {
  const download = page.waitForEvent('download');
  await click();
  const file = await download;
  const folder = await mkdtemp(path.join(os.tmpdir(), 'plicora-download-'));
  const saved = path.join(folder, file.suggestedFilename());
  await file.saveAs(saved);
  return { name: file.suggestedFilename(), saved, cleanup: () => rm(folder, { recursive: true, force: true }) };
}

// The first sheet's width and height in points, rounded to hundredths.
function sheetSizeOf(file) {
  const { pages, qpdf } = JSON.parse(execFileSync('qpdf', ['--json=2', '--json-key=pages', '--json-key=qpdf', file], { encoding: 'utf8' }));
  const [left, bottom, right, top] = qpdf[1][`obj:${pages[0].object}`].value['/MediaBox'];
  return [right - left, top - bottom].map((points) => Math.round(points * 100) / 100);
}

// Clicks Export and reads what was saved: its name, its page count and its sheet size.
async function saveAndRead(page) {
  const exported = await saveDownload(page, () => page.click('#export-btn'));
  const result = { name: exported.name, pages: pageCountOf(exported.saved), sheet: sheetSizeOf(exported.saved) };
  await exported.cleanup();
  return result;
}

// Where the two pages lie on the first exported sheet of a one-row grid, as drawn: for each half,
// the first row and the row after the last of its centre column in that page's colour, from a
// rendering at 72 dpi, so one row for each point from the sheet's top.
async function exportedPageRows(page) {
  const exported = await saveDownload(page, () => page.click('#export-btn'));
  const image = execFileSync('pdftoppm', ['-r', '72', '-f', '1', '-l', '1', exported.saved], { maxBuffer: 8 << 20 });
  await exported.cleanup();
  const [, width, height] = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(image.toString('latin1')).map(Number);
  const pixels = image.subarray(image.length - width * height * 3);
  return [1, 2].map((n) => {
    const x = Math.floor(((n - 0.5) * width) / 2);
    const colour = pageColour(n);
    const coloured = [];
    for (let y = 0; y < height; y++) {
      const at = (y * width + x) * 3;
      if (colour.every((value, channel) => Math.abs(pixels[at + channel] - value) < 8)) coloured.push(y);
    }
    return coloured.length === 0 ? [] : [coloured[0], coloured.at(-1) + 1];
  });
}

// Each edge within a row of where it should be: the renderer may or may not take a row that the
// page covers in part as the page's own.
function assertRowsNear(actual, expected, what) {
  const near = actual.length === expected.length && actual.every((rows, index) =>
    rows.length === 2 && rows.every((row, edge) => Math.abs(row - expected[index][edge]) <= 1));
  assert.ok(near, `${what}: the pages lie in rows ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)} within a row`);
}

// The catalog's /ViewerPreferences /Duplex.
function duplexOf(file) {
  const { qpdf } = JSON.parse(execFileSync('qpdf', ['--json=2', '--json-key=qpdf', file], { encoding: 'utf8' }));
  return qpdf[1][`obj:${qpdf[1].trailer.value['/Root']}`].value['/ViewerPreferences']['/Duplex'];
}

function pageCountOf(file) {
  execFileSync('qpdf', ['--check', file], { stdio: 'ignore' });
  return Number(execFileSync('qpdf', ['--show-npages', file], { encoding: 'utf8' }).trim());
}

// Sets the inspector's controls: checkboxes from true or false, selects from their values.
async function setControls(page, controls) {
  for (const [id, value] of Object.entries(controls)) {
    if (typeof value === 'boolean') await page.setChecked(`#${id}`, value);
    else await choose(page, id, value);
  }
}

// What the folded view shows, read from the canvas: its pages from left to right, each by the
// number its colour gives (0 for a blank page) and "↓" when its black band is at the bottom.
function readSpread() {
  const canvas = document.getElementById('preview-canvas');
  const context = canvas.getContext('2d');
  const slots = document.getElementById('sheet-label').textContent.startsWith('Pages') ? 2 : 1;
  const at = (slot, fraction) => {
    const x = Math.floor(((slot + 0.5) * canvas.width) / slots);
    const [r, g, b] = context.getImageData(x, Math.floor(fraction * canvas.height), 1, 1).data;
    if (r < 60 && g < 60 && b < 60) return 'black';
    if (r > 235 && g > 235 && b > 235) return 'white';
    return Math.abs(r + g - 255) < 12 && Math.abs(b - 128) < 12 ? String(Math.round(r / 10)) : `rgb(${r},${g},${b})`;
  };
  return Array.from({ length: slots }, (_, slot) => {
    const [top, middle, bottom] = [0.15, 0.5, 0.85].map((fraction) => at(slot, fraction));
    if (middle === 'white') return '0';
    return middle + (top === 'black' && bottom !== 'black' ? '' : bottom === 'black' && top !== 'black' ? '↓' : '?');
  }).join(' ');
}

// The spreads a reader turns through: for each booklet of `length` pages, the cover alone, facing
// pages, the back cover alone; each as its label and its pages from left to right by source page
// (0 for a blank slot; `offset` leading blanks).
function expectedSpreads({ pages, length, sourcePages, offset = 0, rightBinding = false }) {
  const source = (page) => (page > offset && page - offset <= sourcePages ? page - offset : 0);
  const spreads = [];
  for (let first = 1; first <= pages; first += length) {
    const last = first + length - 1;
    spreads.push([first]);
    for (let page = first + 1; page < last; page += 2) spreads.push([page, page + 1]);
    spreads.push([last]);
  }
  return spreads.map((shown) => ({
    label: shown.length === 1 ? `Page ${shown[0]} of ${pages}` : `Pages ${shown[0]}–${shown[1]} of ${pages}`,
    reading: (rightBinding ? [...shown].reverse() : shown).map(source).join(' '),
  }));
}

// Reads the view until it shows the expected spread, since drawing ends after the label changes.
async function waitForSpread(page, expected) {
  let actual;
  for (let tries = 0; tries < 200; tries++) {
    actual = { label: await textOf(page, 'sheet-label'), reading: await page.evaluate(readSpread) };
    if (actual.label === expected.label && actual.reading === expected.reading) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.deepEqual(actual, expected);
}

async function menuEntries(page, menuId) {
  return page.evaluate((id) => [...document.getElementById(id).children].map((item) => item.firstChild.textContent), menuId);
}

describe('the page served by plicora --serve', () => {
  before(async () => {
    server = await startServer();
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test('shows the window elements with their labels, values and states', async () => {
    const page = await openPage();
    const controls = await page.evaluate(() =>
      [...document.querySelectorAll('.inspector select, .inspector input')].map((element) => {
        const label = element.closest('label');
        const span = label?.querySelector('span');
        return [
          element.id,
          element.type,
          span ? span.firstChild.textContent.trim() : null,
          element.type === 'checkbox' ? element.checked : element.value,
          [element.min, element.max, element.step].filter(Boolean).join(' '),
          element.tagName === 'SELECT' ? [...element.options].map((option) => `${option.value}=${option.text}`).join('|') : '',
        ];
      }),
    );
    assert.deepEqual(controls, [
      ['format', 'select-one', 'Format', 'booklet', '', 'booklet=Booklet (saddle-stitch)|mini=Mini-booklet (quarter fold)|nup=N-up grid|cutstack=Cut and stack|repeat=Step and repeat|numbers=Page numbers only|crop=Crop margins'],
      ['paper', 'select-one', 'Paper', 'letter', '', 'letter=Letter|legal=Legal|tabloid=Tabloid|a3=A3|a4=A4|a5=A5|b5=B5'],
      ['landscape', 'checkbox', 'Landscape', false, '', ''],
      ['auto-rotate', 'checkbox', 'Turn pages to fit', false, '', ''],
      ['binding', 'select-one', 'Binding edge', 'left', '', 'left=Left (LTR)|right=Right (RTL)'],
      ['signature', 'select-one', 'Signatures', '0', '', '0=Single signature|4=4 pages|8=8 pages|16=16 pages|32=32 pages'],
      ['creep', 'range', 'Creep', '0', '0 10 0.25', ''],
      ['gutter', 'range', 'Gutter', '0', '0 72 1', ''],
      ['flip-backs', 'checkbox', 'Flip backs upside-down', false, '', ''],
      ['manual-duplex', 'checkbox', 'Manual duplex order', false, '', ''],
      ['prepend-blank', 'checkbox', 'Prepend blank page', false, '', ''],
      ['cols', 'number', 'Columns', '2', '1 10', ''],
      ['rows', 'number', 'Rows', '1', '1 10', ''],
      ['direction', 'select-one', 'Order', 'acrossThenDown', '', 'acrossThenDown=Across, then down|downThenAcross=Down, then across'],
      ['scale-mode', 'select-one', 'Scale', 'fit', '', 'fit=Fit|fitWidth=Fit width|noScale=Actual size|custom=Custom…'],
      ['scale-percent', 'range', 'Scale %', '100', '10 400 5', ''],
      ['cell-border', 'range', 'Cell border', '0', '0 4 0.5', ''],
      ['gap', 'range', 'Gap between cells', '0', '0 36 1', ''],
      ['margin', 'range', 'Sheet margin', '0', '0 72 1', ''],
      ['double-sided', 'checkbox', 'Two-sided (fronts and backs)', false, '', ''],
      ['pn-position', 'select-one', 'Position', 'bottomCenter', '', 'bottomCenter=Bottom center|bottomOuter=Bottom outer|bottomInner=Bottom inner|topCenter=Top center|topOuter=Top outer|topInner=Top inner'],
      ['pn-start', 'number', 'Start at', '1', '1', ''],
      ['pn-skip', 'number', 'Skip first', '0', '0', ''],
      ['pn-size', 'number', 'Size (pt)', '10', '6 48', ''],
      ['pn-margin', 'number', 'Margin (pt)', '24', '4 96', ''],
      ['pn-format', 'text', 'Format', '{n}', '', ''],
      ['crop-marks', 'checkbox', 'Crop marks', false, '', ''],
      ['cut-marks', 'checkbox', 'Cut marks', false, '', ''],
      ['mirror', 'checkbox', 'Mirror (film/plate)', false, '', ''],
      ['source-box', 'select-one', 'Source box', 'media', '', 'media=Media box|crop=Crop box|trim=Trim box|bleed=Bleed box|art=Art box'],
      ['chain-numbers', 'checkbox', 'Number pages before imposing', false, '', ''],
      ['crop-margin', 'range', 'Margin to remove', '18', '1 144 1', ''],
      ['preset-name', 'text', null, '', '', ''],
    ]);

    const chrome = await page.evaluate(() =>
      ['open-btn', 'recent-btn', 'recent-menu', 'preset-btn', 'preset-menu', 'print-btn', 'export-btn', 'preset-save',
        'drop-hint', 'preview', 'scale-custom-row', 'sheet-label', 'prev-sheet', 'next-sheet', 'status-file', 'status-info',
        'creep-out', 'gutter-out', 'scale-out', 'border-out', 'gap-out', 'margin-out', 'crop-out', 'cut-marks-hint'].map((id) => {
        const element = document.getElementById(id);
        return [id, element.className, element.children.length && element.tagName !== 'LABEL' ? '' : element.textContent.trim().replace(/\s+/g, ' '), element.hidden, Boolean(element.disabled)];
      }),
    );
    assert.deepEqual(chrome, [
      ['open-btn', 'btn', 'Open PDF…', false, false],
      ['recent-btn', 'btn btn-quiet', 'Recent ▾', false, false],
      ['recent-menu', 'menu', '', true, false],
      ['preset-btn', 'btn btn-quiet', 'Presets ▾', false, false],
      ['preset-menu', 'menu', '', true, false],
      ['print-btn', 'btn', 'Print…', false, true],
      ['export-btn', 'btn btn-primary', 'Export PDF…', false, true],
      ['preset-save', 'btn btn-quiet', 'Save', false, false],
      ['drop-hint', 'drop-hint', '', false, false],
      ['preview', 'preview', '', true, false],
      ['scale-custom-row', 'field slider-field', 'Scale % 100%', true, false],
      ['sheet-label', '', 'Sheet 1 of 1', false, false],
      ['prev-sheet', 'btn btn-quiet', '‹', false, false],
      ['next-sheet', 'btn btn-quiet', '›', false, false],
      ['status-file', '', 'No document', false, false],
      ['status-info', '', '', false, false],
      ['creep-out', '', '0 pt', false, false],
      ['gutter-out', '', '0 pt', false, false],
      ['scale-out', '', '100%', false, false],
      ['border-out', '', '0 pt', false, false],
      ['gap-out', '', '0 pt', false, false],
      ['margin-out', '', '0 pt', false, false],
      ['crop-out', '', '18 pt', false, false],
      ['cut-marks-hint', 'hint', '', true, false],
    ]);

    const sections = await page.evaluate(() =>
      [...document.querySelectorAll('.inspector section')].map((section) => [section.querySelector('h3').textContent, section.hidden]),
    );
    assert.deepEqual(sections, [
      ['Layout', false], ['Booklet', false], ['Grid', true], ['Page numbers', true], ['Marks & source', false], ['Crop', true], ['Preset', false],
    ]);
    const hint = await page.evaluate(() =>
      // The drawing is an inline picture, read in the test of the drop hint.
      [...document.getElementById('drop-hint').children].map((line) => [line.getAttribute('class') ?? '', line.tagName === 'svg' ? '<svg>' : line.innerHTML]),
    );
    assert.deepEqual(hint, [
      ['drop-art', '<svg>'],
      ['', '<b>Drop a PDF here</b> or click Open PDF…'],
      ['drop-sub', 'Everything runs on this computer. Your document never leaves it.'],
    ]);
    await page.close();
  });

  test('runs no inline script', async () => {
    const page = await openPage();
    const ran = await page.evaluate(async () => {
      const script = document.createElement('script');
      script.textContent = 'window.inlineScriptRan = true;';
      document.body.append(script);
      await new Promise((resolve) => setTimeout(resolve, 100));
      return window.inlineScriptRan === true;
    });
    assert.equal(ran, false);
    await page.close();
  });

  test('opens a PDF, regenerates on every change, pages with the arrow keys and keeps the last output on failure', async () => {
    const page = await openPage();
    await openStory(page);
    // Six pages fill two booklet sheets: four faces.
    await waitForText(page, 'status-info', '6 pages → 4 sheet faces');
    assert.equal(await textOf(page, 'sheet-label'), 'Sheet 1 of 4');
    await page.waitForSelector('#export-btn:enabled');
    await page.waitForSelector('#preview-canvas[data-face-drawn="1"]');
    assert.equal(await page.isHidden('#drop-hint'), true);
    assert.equal(await previewHasInk(page), true);

    await choose(page, 'format', 'nup');
    await waitForText(page, 'status-info', '6 pages → 3 sheet faces');
    await commitNumber(page, 'rows', '2');
    await waitForText(page, 'status-info', '6 pages → 2 sheet faces');

    // The arrows turn the sheets while no control that uses them has the focus.
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press('ArrowRight');
    await waitForText(page, 'sheet-label', 'Sheet 2 of 2');
    // The canvas names the face once it is drawn at its sharpest.
    await page.waitForSelector('#preview-canvas[data-face-drawn="2"]');
    assert.equal(await previewHasInk(page), true);
    await page.keyboard.press('ArrowRight');
    await waitForText(page, 'sheet-label', 'Sheet 2 of 2');
    await page.keyboard.press('ArrowLeft');
    await waitForText(page, 'sheet-label', 'Sheet 1 of 2');

    await page.click('#print-btn');
    await waitForText(page, 'status-info', 'Printing needs the desktop app.');

    // The last good faces stay on screen, but Export and Print deliver only what the settings make.
    await commitNumber(page, 'cols', '0');
    await waitForText(page, 'status-info', /^Imposition failed: ./);
    const reason = (await textOf(page, 'status-info')).slice('Imposition failed: '.length);
    assert.equal(await page.isDisabled('#export-btn'), false);
    const downloads = [];
    page.on('download', (download) => downloads.push(download.suggestedFilename()));
    for (const button of ['#export-btn', '#print-btn']) {
      await page.evaluate(() => {
        document.getElementById('status-info').textContent = '';
      });
      await page.click(button);
      await waitForText(page, 'status-info', `Fix the settings first: ${reason}`);
    }
    // Whatever those clicks delivered would come before the export of settings that work, and an
    // export still under way would leave this click without one of its own.
    await commitNumber(page, 'cols', '3');
    await waitForText(page, 'status-info', '6 pages → 1 sheet face');
    assert.equal((await saveAndRead(page)).name, 'story-3x2.pdf');
    assert.deepEqual(downloads, ['story-3x2.pdf']);
    await page.close();
  });

  // The local server's answers to one kind of request are held back until the test lets them
  // through, and pass at once from then on: opening or planning takes as long as the test wants.
  async function holdRequests(page, pattern) {
    let release = () => undefined;
    const released = new Promise((resolve) => {
      release = resolve;
    });
    await page.route(pattern, async (route) => {
      await released;
      await route.continue();
    });
    return release;
  }

  const workIndicatorText = (page) =>
    page.evaluate(() => {
      const indicator = document.getElementById('work-indicator');
      return indicator.classList.contains('is-working') ? document.getElementById('work-text').textContent : null;
    });

  const slowWork = [
    { name: 'opening', requests: '**/api/open**', focused: 'open-btn', start: (page) => openMadePdf(page, 'large.pdf', 8), text: 'Opening large.pdf…', status: '8 pages → 4 sheet faces' },
    { name: 'planning', requests: '**/api/plan**', focused: 'paper', start: (page) => choose(page, 'paper', 'a4'), text: 'Imposing…', status: '6 pages → 4 sheet faces' },
  ];
  for (const { name, requests, focused, start, text, status } of slowWork) {
    test(`shows long ${name} over the last sheet until the new sheet is drawn, announced politely without taking focus`, async () => {
      const page = await openPage();
      await openStory(page);
      await waitForText(page, 'status-info', '6 pages → 4 sheet faces');
      await page.waitForSelector('#preview-canvas[data-face-drawn]');
      assert.equal(await workIndicatorText(page), null);
      await page.evaluate(() => document.getElementById('status-info').replaceChildren());

      const releaseAnswers = await holdRequests(page, requests);
      await page.focus(`#${focused}`);
      const starting = start(page);
      await page.waitForFunction(() => document.getElementById('work-indicator').classList.contains('is-working'), null, { timeout: 20000 });
      assert.equal(await workIndicatorText(page), text);
      assert.deepEqual(
        await page.evaluate(() => {
          const indicator = document.getElementById('work-indicator');
          return [indicator.getAttribute('role'), indicator.getAttribute('aria-live'), document.activeElement?.id];
        }),
        ['status', 'polite', focused],
      );
      assert.equal(await previewHasInk(page), true, 'the last sheet stays in view');

      releaseAnswers();
      await starting;
      await waitForText(page, 'status-info', status);
      assert.deepEqual([await workIndicatorText(page), await textOf(page, 'work-text')], [null, '']);
      assert.equal(await previewHasInk(page), true);
      await page.close();
    });
  }

  test('sends the document again, silently, when the server has dropped it', async () => {
    const page = await openPage();
    const opened = page.waitForResponse('**/api/open**');
    await openStory(page);
    await waitForText(page, 'status-info', '6 pages → 4 sheet faces');
    const { handle } = await (await opened).json();
    const released = await page.evaluate((handle) => fetch(`/api/release?handle=${handle}`, { method: 'POST' }).then((answer) => answer.status), handle);
    assert.equal(released, 204);

    const answers = [];
    page.on('response', (answer) => {
      const address = new URL(answer.url());
      if (address.pathname.startsWith('/api/')) answers.push([address.pathname, address.searchParams.has('handle'), answer.status()]);
    });
    await page.evaluate(() => document.getElementById('status-info').replaceChildren());
    await choose(page, 'paper', 'a4');
    await waitForText(page, 'status-info', '6 pages → 4 sheet faces');
    // The whole output is made for the export alone.
    assert.deepEqual((await saveAndRead(page)).sheet, [842, 595]);
    assert.deepEqual(answers, [
      ['/api/plan', true, 410],
      ['/api/open', false, 200],
      ['/api/plan', true, 200],
      ['/api/impose', true, 200],
    ]);
    await page.close();
  });

  test('exports what the settings on screen make, even when clicked before the regeneration', async () => {
    const page = await openPage();
    await openStory(page);
    await waitForText(page, 'status-info', '6 pages → 4 sheet faces');
    // A booklet sheet is the paper on its side: Letter gives 792 × 612, A3 1191 × 842.
    assert.deepEqual((await saveAndRead(page)).sheet, [792, 612]);

    await choose(page, 'paper', 'a3');
    const a3 = await saveAndRead(page);
    assert.deepEqual([a3.name, a3.sheet], ['story-booklet.pdf', [1191, 842]]);

    await choose(page, 'format', 'nup');
    await page.fill('#cols', '3');
    await page.press('#cols', 'Tab');
    const grid = await saveAndRead(page);
    assert.deepEqual([grid.name, grid.pages], ['story-3x1.pdf', 2]);
    await page.close();
  });

  // The sliders that a drag is followed on, each in a format that shows it.
  const draggedSliders = [
    { format: 'booklet', slider: 'gutter', key: 'gutterPt' },
    { format: 'cutstack', slider: 'gap', key: 'gapPt' },
    { format: 'repeat', slider: 'margin', key: 'marginPt' },
  ];
  for (const { format, slider, key } of draggedSliders) {
    test(`follows the ${slider} slider while it is dragged, asking for face plans only, the last with its last value`, async () => {
      const page = await openPage();
      await choose(page, 'format', format);
      await openStory(page);
      await waitForText(page, 'status-info', /^6 pages → \d+ sheet faces?$/);
      await page.waitForSelector('#preview-canvas[data-face-drawn="1"]');
      const asked = [];
      page.on('request', (request) => {
        const address = new URL(request.url());
        if (address.pathname.startsWith('/api/')) asked.push([address.pathname, request.postData()]);
      });
      const lastPlan = page.waitForResponse((answer) => answer.url().includes('/api/plan') && JSON.parse(answer.request().postData()).steps[0].options[key] === 36);
      await page.evaluate((id) => {
        const element = document.getElementById(id);
        for (const value of ['6', '12', '18', '24', '30', '36']) {
          element.value = value;
          element.dispatchEvent(new Event('input', { bubbles: true }));
        }
      }, slider);
      await waitForText(page, `${slider}-out`, '36 pt');
      await lastPlan;
      await page.waitForSelector('#preview-canvas[data-face-drawn="1"]');
      assert.ok(asked.length >= 1 && asked.every(([path]) => path === '/api/plan'), JSON.stringify(asked));
      const values = asked.map(([, body]) => JSON.parse(body).steps[0].options[key]);
      assert.equal(values.at(-1), 36);
      assert.equal(await previewHasInk(page), true);
      await page.close();
    });
  }

  test('opens the first dropped file whose name ends in .pdf, in any case', async () => {
    const page = await openPage();
    const pdf = [...makePdf(2)];
    const overlay = await page.evaluate((bytes) => {
      const files = new DataTransfer();
      files.items.add(new File(['plain text'], 'notes.txt', { type: 'text/plain' }));
      files.items.add(new File([new Uint8Array(bytes)], 'Flyer.PDF', { type: 'application/pdf' }));
      window.dispatchEvent(new DragEvent('dragover', { dataTransfer: files, cancelable: true }));
      const shown = document.body.classList.contains('is-dropping');
      window.dispatchEvent(new DragEvent('drop', { dataTransfer: files, cancelable: true }));
      return [shown, document.body.classList.contains('is-dropping')];
    }, pdf);
    assert.deepEqual(overlay, [true, false]);
    await waitForText(page, 'status-file', 'Flyer.PDF — 2 pages');
    await page.close();
  });

  test('exports the booklet under the document name', async () => {
    const page = await openPage();
    await openStory(page, 3);
    await waitForText(page, 'status-info', '3 pages → 2 sheet faces');
    const exported = await saveDownload(page, () => page.click('#export-btn'));
    assert.equal(exported.name, 'story-booklet.pdf');
    assert.equal(pageCountOf(exported.saved), 2);
    await exported.cleanup();
    await page.close();
  });

  test('saves, applies, replaces and deletes presets, whatever their names', async () => {
    const page = await openPage();
    const savePreset = async (name, format) => {
      await choose(page, 'format', format);
      await page.fill('#preset-name', name);
      await page.click('#preset-save');
    };
    // Applies the nth entry of the presets menu and reads the format it set.
    const applyPreset = async (n) => {
      await page.click('#preset-btn');
      await page.click(`#preset-menu .menu-item:nth-child(${n})`);
      assert.equal(await page.isHidden('#preset-menu'), true);
      return page.inputValue('#format');
    };

    await savePreset('  Tight  ', 'booklet');
    await waitForText(page, 'status-info', 'Preset “Tight” saved.');
    assert.equal(await page.inputValue('#preset-name'), '');
    await savePreset('__proto__', 'nup');
    assert.equal(await applyPreset(1), 'booklet');

    // Saving under an existing name replaces it where it stands.
    await savePreset('Tight', 'crop');
    await page.click('#preset-btn');
    assert.deepEqual(await menuEntries(page, 'preset-menu'), ['Tight', '__proto__']);
    await page.click('#preset-btn');
    assert.equal(await applyPreset(2), 'nup');
    assert.equal(await applyPreset(1), 'crop');

    await page.click('#preset-btn');
    await page.click('#preset-menu .menu-item:nth-child(2) .menu-del');
    assert.equal(await page.isHidden('#preset-menu'), false);
    assert.deepEqual(await menuEntries(page, 'preset-menu'), ['Tight']);
    await page.click('#preset-menu .menu-del');
    assert.deepEqual(await menuEntries(page, 'preset-menu'), ['No presets yet — set things up and Save']);
    await page.close();
  });

  test('applies a stored preset within the ranges of the controls', async () => {
    const page = await openPage();
    const wild = { format: 'nup', paper: 'zz', creepPt: 1e308, cols: 1e9, rows: -4, scalePercent: 1e6, pnSize: 0 };
    await page.evaluate((preset) => localStorage.setItem('plcwin.presets', JSON.stringify({ Wild: preset })), wild);
    await page.click('#preset-btn');
    await page.click('#preset-menu .menu-item:nth-child(1)');
    const values = {};
    for (const id of ['format', 'paper', 'creep', 'cols', 'rows', 'scale-percent', 'pn-size']) {
      values[id] = await page.inputValue(`#${id}`);
    }
    assert.deepEqual(values, {
      format: 'nup', paper: 'letter', creep: '10', cols: '10', rows: '1', 'scale-percent': '400', 'pn-size': '6',
    });
    await waitForText(page, 'creep-out', '10 pt');
    await page.close();
  });

  test('prints nothing in a plain browser and offers no recent files', async () => {
    const page = await openPage();
    await openStory(page, 2);
    await waitForText(page, 'status-info', '2 pages → 2 sheet faces');
    await page.click('#print-btn');
    await waitForText(page, 'status-info', 'Printing needs the desktop app.');
    assert.equal(await page.isVisible('#recent-btn'), false);
    await page.close();
  });
  const foldedCases = [
    { name: '8 pages', sourcePages: 8, controls: {}, pages: 8 },
    { name: '10 pages in signatures of 8', sourcePages: 10, controls: { signature: '8' }, pages: 12 },
    { name: '20 pages in signatures of 8', sourcePages: 20, controls: { signature: '8' }, pages: 20 },
    { name: '8 pages bound on the right', sourcePages: 8, controls: { binding: 'right' }, pages: 8, rightBinding: true },
    { name: '8 pages with flipped backs', sourcePages: 8, controls: { 'flip-backs': true }, pages: 8 },
    { name: '20 pages in signatures of 8 in manual duplex order', sourcePages: 20, controls: { signature: '8', 'manual-duplex': true }, pages: 20 },
    {
      name: '5 pages after a blank, bound on the right, with flipped backs',
      sourcePages: 5,
      controls: { 'prepend-blank': true, binding: 'right', 'flip-backs': true },
      pages: 8,
      offset: 1,
      rightBinding: true,
    },
    { name: 'mini, 12 pages with flipped backs', sourcePages: 12, controls: { format: 'mini', 'flip-backs': true }, pages: 16, length: 8 },
    {
      name: 'mini, 8 pages bound on the right in manual duplex order',
      sourcePages: 8,
      controls: { format: 'mini', binding: 'right', 'manual-duplex': true },
      pages: 8,
      length: 8,
      rightBinding: true,
    },
  ];
  for (const entry of foldedCases) {
    test(`the folded view shows each spread in order and upright: ${entry.name}`, async () => {
      const page = await openPage();
      await setControls(page, entry.controls);
      await openStory(page, entry.sourcePages, colouredPage);
      // A booklet sheet holds four pages, a mini-booklet sheet eight; each has two faces.
      const faces = entry.pages / (entry.length ? 4 : 2);
      await waitForText(page, 'status-info', `${entry.sourcePages} pages → ${faces} sheet faces`);
      await page.click('#folded-btn');
      const spreads = expectedSpreads({ ...entry, length: entry.length ?? entry.pages });
      for (const [index, spread] of spreads.entries()) {
        if (index > 0) await page.keyboard.press('ArrowRight');
        await waitForSpread(page, spread);
      }
      await page.keyboard.press('ArrowRight');
      await waitForSpread(page, spreads[spreads.length - 1]);
      await page.close();
    });
  }

  test('names the side of each face in printing order; the folded view survives regenerations and leaves at the face shown', async () => {
    const page = await openPage();
    await setControls(page, { 'manual-duplex': true });
    await openStory(page, 8, colouredPage);
    await waitForText(page, 'status-info', '8 pages → 4 sheet faces');
    const folded = () => page.evaluate(() => {
      const button = document.getElementById('folded-btn');
      return [button.textContent, button.hidden, button.getAttribute('aria-pressed'), document.getElementById('sheet-side').hidden];
    });
    assert.deepEqual(await folded(), ['Folded', false, 'false', false]);
    const sides = [];
    for (let face = 1; face <= 4; face++) {
      if (face > 1) await page.click('#next-sheet');
      await waitForText(page, 'sheet-label', `Sheet ${face} of 4`);
      sides.push(await textOf(page, 'sheet-side'));
    }
    assert.deepEqual(sides, ['Front of sheet 1 of 2', 'Front of sheet 2 of 2', 'Back of sheet 2 of 2', 'Back of sheet 1 of 2']);

    // The last face holds pages 2 and 7: the view opens on pages 2 and 3, the second spread.
    await page.click('#folded-btn');
    await waitForSpread(page, { label: 'Pages 2–3 of 8', reading: '2 3' });
    await page.waitForSelector('#preview-canvas[data-spread-drawn="2"]:not([data-face-drawn])');
    assert.deepEqual(await folded(), ['Folded', false, 'true', true]);
    assert.deepEqual(await seriousViolations(page), []);
    await page.click('#next-sheet');
    await waitForSpread(page, { label: 'Pages 4–5 of 8', reading: '4 5' });
    await setControls(page, { 'flip-backs': true, binding: 'right' });
    await waitForSpread(page, { label: 'Pages 4–5 of 8', reading: '5 4' });

    // Page 4 is on the back of the second sheet, the third face printed.
    await page.click('#folded-btn');
    await waitForText(page, 'sheet-label', 'Sheet 3 of 4');
    assert.equal(await textOf(page, 'sheet-side'), 'Back of sheet 2 of 2');
    assert.deepEqual(await folded(), ['Folded', false, 'false', false]);

    await choose(page, 'format', 'nup');
    await commitNumber(page, 'cols', '1');
    await waitForText(page, 'status-info', '8 pages → 8 sheet faces');
    assert.deepEqual(await folded(), ['Folded', true, 'false', true]);
    await page.close();
  });

  test('tells of mixed page sizes and turns pages to fit when asked', async () => {
    const page = await openPage();
    // A Letter page and the same page on its side, each filled with its colour.
    const chooser = page.waitForEvent('filechooser');
    await page.click('#open-btn');
    const pdf = makePdf(2, (n) => `${pageColour(n).map((value) => (value / 255).toFixed(4)).join(' ')} rg 0 0 792 792 re f`, (n) => (n === 1 ? [612, 792] : [792, 612]));
    await (await chooser).setFiles({ name: 'report.pdf', mimeType: 'application/pdf', buffer: pdf });
    await waitForText(page, 'status-file', 'report.pdf — 2 pages (mixed page sizes)');
    await waitForText(page, 'status-info', '2 pages → 2 sheet faces');
    // The grid's two cells of 306 × 792 stand tall, each page centred in its cell: the upright one
    // at half size, 396 points high from 198 down; the wide one fills its cell's width, 236.45
    // points high from 277.77 down; turned, it lies as the upright one does.
    await choose(page, 'format', 'nup');
    await waitForText(page, 'status-info', '2 pages → 1 sheet face');
    assert.equal(await page.isVisible('#auto-rotate'), true);
    assertRowsNear(await exportedPageRows(page), [[198, 594], [277.77, 514.23]], 'not turned');
    await page.setChecked('#auto-rotate', true);
    assertRowsNear(await exportedPageRows(page), [[198, 594], [198, 594]], 'turned to fit');
    for (const [format, shown] of [['numbers', false], ['crop', false], ['mini', true], ['booklet', true]]) {
      await choose(page, 'format', format);
      assert.equal(await page.isVisible('#auto-rotate'), shown, format);
    }
    await page.close();
  });

  test('downloads the duplex test sheet for the booklet settings on screen', async () => {
    const page = await openPage();
    assert.equal(await textOf(page, 'duplex-test-btn'), 'Print a duplex test sheet');
    const cases = [
      // controls, sheet, the edge the sheet asks the print dialog for
      [{}, [792, 612], 'Short'],
      [{ paper: 'a4', landscape: true, 'flip-backs': true }, [595, 842], 'Short'],
      [{ paper: 'a4', landscape: true, 'flip-backs': false }, [595, 842], 'Long'],
    ];
    for (const [controls, sheet, edge] of cases) {
      await setControls(page, controls);
      const saved = await saveDownload(page, () => page.click('#duplex-test-btn'));
      assert.equal(saved.name, 'duplex-test.pdf');
      assert.deepEqual([pageCountOf(saved.saved), sheetSizeOf(saved.saved), duplexOf(saved.saved)], [2, sheet, `/DuplexFlip${edge}Edge`]);
      await saved.cleanup();
      await waitForText(page, 'status-info', `Print duplex-test.pdf two-sided, flip on ${edge.toLowerCase()} edge.`);
    }
    await choose(page, 'format', 'nup');
    assert.equal(await page.isVisible('#duplex-test-btn'), false);
    await page.close();
  });

  // Six pages on a 2 × 1 grid: cut and stack fills three sheets, or two sheets' fronts and backs
  // with the pages in pairs; step and repeat gives each page a sheet, or each pair a sheet's sides.
  const cuttingCases = [
    { controls: { format: 'cutstack', 'double-sided': false }, faces: 3, duplex: '/Simplex' },
    { controls: { format: 'cutstack', 'double-sided': true }, faces: 4, duplex: '/DuplexFlipLongEdge' },
    { controls: { format: 'repeat', 'double-sided': false }, faces: 6, duplex: '/Simplex' },
    { controls: { format: 'repeat', 'double-sided': true }, faces: 6, duplex: '/DuplexFlipLongEdge' },
    { controls: { format: 'repeat', landscape: true }, faces: 6, duplex: '/DuplexFlipShortEdge' },
  ];
  test('plans, shows and exports each format for cutting, one-sided and two-sided, without the booklets\' folding aids', async () => {
    const page = await openPage();
    await openStory(page);
    await waitForText(page, 'status-info', '6 pages → 4 sheet faces');
    for (const { controls, faces, duplex } of cuttingCases) {
      await setControls(page, controls);
      await waitForText(page, 'status-info', `6 pages → ${faces} sheet faces`);
      await waitForText(page, 'sheet-label', `Sheet 1 of ${faces}`);
      await page.waitForSelector('#preview-canvas[data-face-drawn="1"]');
      assert.equal(await previewHasInk(page), true);
      const shown = await page.evaluate(() => ['folded-btn', 'fold-hint', 'sheet-side', 'duplex-test-btn'].filter((id) => document.getElementById(id).checkVisibility()));
      assert.deepEqual(shown, [], JSON.stringify(controls));
      const exported = await saveDownload(page, () => page.click('#export-btn'));
      assert.deepEqual([exported.name, pageCountOf(exported.saved), duplexOf(exported.saved)], [`story-${controls.format}.pdf`, faces, duplex]);
      await exported.cleanup();
    }
    await page.close();
  });

  test('turning Cut marks on gives them room in the sheet margin, and warns while the margin is under 6 pt', async () => {
    const page = await openPage();
    await choose(page, 'format', 'cutstack');
    const margin = () => page.evaluate(() => [
      document.getElementById('margin').value,
      document.getElementById('margin-out').textContent,
      document.getElementById('cut-marks-hint').checkVisibility() ? document.getElementById('cut-marks-hint').textContent : null,
    ]);
    const slide = (value) => page.evaluate((points) => {
      const slider = document.getElementById('margin');
      slider.value = points;
      slider.dispatchEvent(new Event('input', { bubbles: true }));
    }, value);
    const hint = 'Cut marks need a sheet margin of at least 6 pt.';
    assert.deepEqual(await margin(), ['0', '0 pt', null]);
    await page.setChecked('#cut-marks', true);
    assert.deepEqual(await margin(), ['18', '18 pt', null]);
    await slide('5');
    assert.deepEqual(await margin(), ['5', '5 pt', hint]);
    await slide('6');
    assert.deepEqual(await margin(), ['6', '6 pt', null]);
    await slide('0');
    await page.setChecked('#cut-marks', false);
    assert.deepEqual(await margin(), ['0', '0 pt', null]);
    await slide('40');
    await page.setChecked('#cut-marks', true);
    assert.deepEqual(await margin(), ['40', '40 pt', null]);
    await slide('2');
    assert.deepEqual(await margin(), ['2', '2 pt', hint]);
    await choose(page, 'format', 'booklet');
    assert.deepEqual(await margin(), ['2', '2 pt', null]);
    await page.close();
  });

  test('warns under Signatures of a booklet fold of more than 20 sheets', async () => {
    const page = await openPage();
    await openStory(page, 84);
    await waitForText(page, 'status-info', '84 pages → 42 sheet faces');
    await waitForText(page, 'fold-hint', '21 sheets in one fold: saddle-stitching works best up to about 20. Choose signatures of 16 or 32 pages.');
    assert.equal(await page.isVisible('#fold-hint'), true);
    await choose(page, 'signature', '32');
    await page.waitForSelector('#fold-hint', { state: 'hidden' });
    await choose(page, 'signature', '0');
    await page.waitForSelector('#fold-hint', { state: 'visible' });
    await choose(page, 'format', 'mini');
    await page.waitForSelector('#fold-hint', { state: 'hidden' });
    await page.close();
  });
});
