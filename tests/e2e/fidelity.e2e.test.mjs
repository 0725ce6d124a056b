// The preview is the output: for each row of settings, the face drawn on the page's canvas and the
// same face of the exported PDF, rendered by pdftoppm at the canvas's size, agree once both are
// grey and blurred; and a neighbouring face, or the face made with one setting changed, does not.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { deflateSync, crc32 } from 'node:zlib';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, pdfOfPages, startServer, waitForText } from './harness.mjs';

const PDFTOPPM = '/usr/bin/pdftoppm';
const PDFINFO = '/usr/bin/pdfinfo';
// Two images agree when at most this share of their pixels differ by more than DIFFERENT.
const AGREEING_SHARE = 0.01;
const DIFFERENT = 40;
const BLUR_RADIUS = 2;
// Where every row's images go when set; a failing row's go to a folder of their own anyway.
const imagesFolder = process.env.PLICORA_FIDELITY_IMAGES;

// The pages of the document each row opens: upright, on its side, turned by /Rotate 90, 270 and
// 180, a page away from the origin with every box inside its media box, and one with a trim box.
const fixturePages = [
  { media: [0, 0, 612, 792] },
  { media: [0, 0, 792, 612] },
  { media: [0, 0, 612, 792], rotate: 90 },
  { media: [0, 0, 612, 792], rotate: 270 },
  { media: [100, 100, 712, 892], crop: [124, 130, 688, 862], bleed: [142, 150, 670, 842], trim: [160, 170, 652, 822], art: [196, 214, 616, 778] },
  { media: [0, 0, 612, 792], trim: [36, 48, 576, 744] },
  { media: [0, 0, 612, 792], rotate: 180 },
  { media: [0, 0, 612, 792] },
];

const decimal = (value) => Number(value.toFixed(2));
const filled = (grey, [x0, y0, x1, y1]) => `${grey} g ${[x0, y0, x1 - x0, y1 - y0].map(decimal).join(' ')} re f`;

// The segments of a seven-segment digit, clockwise from the top, the middle one last.
const SEGMENTS = ['abcdef', 'bc', 'abged', 'abgcd', 'fgbc', 'afgcd', 'afgedc', 'abc', 'abcdefg', 'abcdfg'];

// Digit `n` of `height` points drawn in rectangles, centred on (cx, cy): no font to differ between renderers.
function digit(n, cx, cy, height) {
  const width = height * 0.55;
  const stroke = height * 0.12;
  const [x, y] = [cx - width / 2, cy - height / 2];
  const half = height / 2;
  const segment = {
    a: [x, y + height - stroke, x + width, y + height],
    b: [x + width - stroke, y + half, x + width, y + height],
    c: [x + width - stroke, y, x + width, y + half],
    d: [x, y, x + width, y + stroke],
    e: [x, y, x + stroke, y + half],
    f: [x, y + half, x + stroke, y + height],
    g: [x, y + half - stroke / 2, x + width, y + half + stroke / 2],
  };
  return [...SEGMENTS[n]].map((name) => filled(0, segment[name])).join(' ');
}

// Each box in its own grey (the media box darkest), the page's body white; on it, in the art box or
// else the trim box or the media box less a frame: a black band along its top, a dark square
// below the band's left end, a grey triangle in the lower right corner and the page's number.
function fixtureContent(n, { media, crop, bleed, trim, art }) {
  const inner = trim ?? [media[0] + 12, media[1] + 12, media[2] - 12, media[3] - 12];
  const [x0, y0, x1, y1] = art ?? inner;
  const [width, height] = [x1 - x0, y1 - y0];
  const side = width * 0.22;
  const legs = width * 0.3;
  return [
    filled(0.55, media),
    crop ? filled(0.7, crop) : '',
    bleed ? filled(0.82, bleed) : '',
    filled(1, inner),
    art ? `0.2 G 6 w ${[x0 + 3, y0 + 3, width - 6, height - 6].map(decimal).join(' ')} re S` : '',
    filled(0, [x0, y1 - height * 0.1, x1, y1]),
    filled(0.35, [x0 + width * 0.05, y1 - height * 0.12 - side, x0 + width * 0.05 + side, y1 - height * 0.12]),
    `0.5 g ${decimal(x1)} ${decimal(y0)} m ${decimal(x1)} ${decimal(y0 + legs)} l ${decimal(x1 - legs)} ${decimal(y0)} l f`,
    digit(n, x0 + width / 2, y0 + height * 0.42, height * 0.45),
  ].filter(Boolean).join('\n');
}

function fixturePdf() {
  return pdfOfPages(fixturePages.map((page, index) => {
    const boxes = [['MediaBox', page.media], ['CropBox', page.crop], ['BleedBox', page.bleed], ['TrimBox', page.trim], ['ArtBox', page.art]];
    const entries = boxes.filter(([, box]) => box).map(([name, box]) => `/${name} [${box.join(' ')}]`);
    if (page.rotate) entries.push(`/Rotate ${page.rotate}`);
    return { content: fixtureContent(index + 1, page), entries: entries.join(' ') };
  }));
}

// Folded as one booklet of two sheets, the document's face 1 holds pages 8 and 1, face 2 pages 2
// and 7, face 3 pages 6 and 3, face 4 pages 4 and 5. Each row sets `controls` before the document
// opens and compares face `face`; `unlike` is another face of the same export, or controls changed
// on top of the row's, whose export must not agree with the preview.
const rows = [
  { name: 'booklet with creep and a gutter, inner sheet', controls: { creep: 10, gutter: 36 }, face: 3, unlike: { controls: { creep: 0 } } },
  { name: 'booklet in signatures of 4, bound on the right, backs flipped', controls: { signature: '4', binding: 'right', 'flip-backs': true }, face: 2, unlike: { controls: { 'flip-backs': false } } },
  {
    name: 'booklet in manual duplex order after a leading blank, mirrored, with crop marks',
    controls: { 'manual-duplex': true, 'prepend-blank': true, mirror: true, 'crop-marks': true },
    face: 2,
    unlike: { controls: { mirror: false } },
  },
  { name: 'booklet from the crop box on A4 landscape', controls: { 'source-box': 'crop', paper: 'a4', landscape: true }, face: 4, unlike: { controls: { 'source-box': 'media' } } },
  { name: 'booklet from the trim box, pages turned to fit', controls: { 'source-box': 'trim', 'auto-rotate': true }, face: 4, unlike: { controls: { 'auto-rotate': false } } },
  {
    name: 'booklet from the bleed box after a leading blank, in two signatures of 8 and 4, with a gutter',
    controls: { 'source-box': 'bleed', 'prepend-blank': true, signature: '8', gutter: 20 },
    face: 3,
    unlike: { controls: { 'source-box': 'trim' } },
  },
  { name: 'booklet from the art box, bound on the right', controls: { 'source-box': 'art', binding: 'right' }, face: 4, unlike: { controls: { 'source-box': 'bleed' } } },
  { name: 'mini-booklet', controls: { format: 'mini' }, face: 1, unlike: { face: 2 } },
  {
    name: 'mini-booklet from the crop box, bound on the right, backs flipped',
    controls: { format: 'mini', binding: 'right', 'flip-backs': true, 'source-box': 'crop' },
    face: 2,
    unlike: { controls: { 'flip-backs': false } },
  },
  { name: 'N-up 2×2 across then down with crop marks', controls: { format: 'nup', rows: 2, 'crop-marks': true }, face: 2, unlike: { face: 1 } },
  {
    name: 'N-up 3×2 down then across, fit to width, landscape',
    controls: { format: 'nup', cols: 3, rows: 2, direction: 'downThenAcross', 'scale-mode': 'fitWidth', landscape: true },
    face: 1,
    unlike: { controls: { direction: 'acrossThenDown' } },
  },
  { name: 'N-up 2×2 at actual size, pages turned to fit', controls: { format: 'nup', rows: 2, 'scale-mode': 'noScale', 'auto-rotate': true }, face: 1, unlike: { controls: { 'auto-rotate': false } } },
  {
    name: 'N-up 2×2 at 60 %, mirrored, from the art box, with cell borders',
    controls: { format: 'nup', rows: 2, 'scale-mode': 'custom', 'scale-percent': 60, mirror: true, 'source-box': 'art', 'cell-border': 4 },
    face: 2,
    unlike: { controls: { 'cell-border': 0 } },
  },
  // Cut and stack on 2 × 2 takes two sheets for the 8 pages: cell k of sheet s holds page 2k + s.
  { name: 'cut and stack 2×2, the second sheet', controls: { format: 'cutstack', rows: 2 }, face: 2, unlike: { face: 1 } },
  // Two-sided, the 8 pages make 4 pairs on one sheet: fronts 1 3 / 5 7, each back behind its front: 4 2 / 8 6.
  {
    name: 'cut and stack 2×2, two-sided, the back face',
    controls: { format: 'cutstack', rows: 2, 'double-sided': true },
    face: 2,
    unlike: { controls: { 'double-sided': false } },
  },
  {
    name: 'step and repeat 3×2 from the trim box, landscape, with a gap',
    controls: { format: 'repeat', cols: 3, rows: 2, landscape: true, 'source-box': 'trim', gap: 24 },
    face: 6,
    unlike: { face: 5 },
  },
  { name: 'step and repeat 2×2, two-sided, the back of the second sheet', controls: { format: 'repeat', rows: 2, 'double-sided': true }, face: 4, unlike: { face: 3 } },
  // Cut marks are 0.5 pt lines, too thin to stand out once blurred: the row's other output narrows
  // the margin and closes the gap instead.
  {
    name: 'N-up 2×2 with cut marks, a gap and a sheet margin',
    controls: { format: 'nup', rows: 2, 'cut-marks': true, gap: 36, margin: 72 },
    face: 1,
    unlike: { controls: { gap: 0, margin: 18 } },
  },
  {
    name: 'page numbers at the bottom outer corner, in words, on the page on its side',
    controls: { format: 'numbers', 'pn-position': 'bottomOuter', 'pn-format': 'Page {n} of {total} in all', 'pn-size': 48 },
    face: 2,
    unlike: { controls: { 'pn-position': 'bottomInner' } },
  },
  {
    name: 'page numbers at the top inner corner from 5 after skipping 2, on the page turned by 90',
    controls: { format: 'numbers', 'pn-position': 'topInner', 'pn-start': 5, 'pn-skip': 2, 'pn-size': 48, 'pn-margin': 96, 'pn-format': 'No. {n} of {total}' },
    face: 3,
    unlike: { controls: { 'pn-position': 'bottomOuter' } },
  },
  {
    name: 'page numbers at the top centre of the page away from the origin',
    controls: { format: 'numbers', 'pn-position': 'topCenter', 'pn-size': 48, 'pn-margin': 96, 'pn-format': 'Page {n} of {total}' },
    face: 5,
    unlike: { controls: { 'pn-position': 'bottomCenter' } },
  },
  {
    name: 'pages numbered before the booklet',
    controls: { 'pn-position': 'topOuter', 'pn-size': 48, 'pn-margin': 96, 'pn-format': 'Page {n} of {total}', 'chain-numbers': true },
    face: 1,
    unlike: { controls: { 'pn-position': 'bottomInner' } },
  },
  { name: 'margins cropped from the page away from the origin', controls: { format: 'crop', 'crop-margin': 72 }, face: 5, unlike: { controls: { 'crop-margin': 36 } } },
  { name: 'margins cropped from the page turned by 270', controls: { format: 'crop', 'crop-margin': 100 }, face: 4, unlike: { face: 3 } },
];

// Sets the controls as a person would leave them: checkboxes from true or false, the rest from
// their values, each announcing its change.
async function setControls(page, controls) {
  await page.evaluate((entries) => {
    for (const [id, value] of entries) {
      const element = document.getElementById(id);
      if (typeof value === 'boolean') element.checked = value;
      else element.value = String(value);
      element.dispatchEvent(new Event('input', { bubbles: true }));
      element.dispatchEvent(new Event('change', { bubbles: true }));
    }
  }, Object.entries(controls));
}

async function openFixture(page) {
  const chooser = page.waitForEvent('filechooser');
  await page.click('#open-btn');
  await (await chooser).setFiles({ name: 'fixture.pdf', mimeType: 'application/pdf', buffer: fixturePdf() });
  await waitForText(page, 'status-file', `fixture.pdf — ${fixturePages.length} pages (mixed page sizes)`);
}

// Pages to face `face` and waits until it is drawn at its sharpest.
async function showFace(page, face) {
  await page.waitForSelector('#preview-canvas[data-face-drawn="1"]', { timeout: 20000 });
  for (let shown = 1; shown < face; shown++) await page.click('#next-sheet');
  await page.waitForSelector(`#preview-canvas[data-face-drawn="${face}"]`, { timeout: 20000 });
}

// The canvas in grey values, one byte a pixel, as poppler turns colour into grey.
async function previewGrey(page) {
  const { width, height, grey } = await page.evaluate(() => {
    const canvas = document.getElementById('preview-canvas');
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let text = '';
    for (let i = 0; i < data.length; i += 4) text += String.fromCharCode(Math.round(0.3 * data[i] + 0.59 * data[i + 1] + 0.11 * data[i + 2]));
    return { width: canvas.width, height: canvas.height, grey: btoa(text) };
  });
  return { width, height, pixels: Buffer.from(grey, 'base64') };
}

async function exportPdf(page, file) {
  const download = page.waitForEvent('download');
  await page.click('#export-btn');
  await (await download).saveAs(file);
  return file;
}

// The size in points that a viewer shows of face `face`: its crop box, turned by its /Rotate.
function shownSize(file, face) {
  const info = execFileSync(PDFINFO, ['-box', '-f', String(face), '-l', String(face), file], { encoding: 'latin1' });
  const box = /CropBox:\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)/.exec(info);
  const turn = /Page\s+\d+\s+rot:\s+(\d+)/.exec(info);
  assert.ok(box && turn, `pdfinfo gave no crop box or turn for face ${face}: ${info}`);
  const [x1, y1, x2, y2] = box.slice(1).map(Number);
  const quarter = Number(turn[1]) % 180 === 90;
  return quarter ? { across: y2 - y1, down: x2 - x1 } : { across: x2 - x1, down: y2 - y1 };
}

// Face `face` of the PDF rendered in grey into width × height pixels at the preview's scale. The
// preview fits the face's limiting side to whole pixels and rounds the other side up, so that scale
// is the smaller of the two ratios; stretching the face to both sides would shift its far edge.
// A face of another size (an unlike export's) is fitted into the same pixels.
function renderedGrey(file, face, width, height) {
  const { across, down } = shownSize(file, face);
  const dpi = 72 * Math.min(width / across, height / down);
  const args = ['-gray', '-f', String(face), '-l', String(face), '-r', String(dpi), '-x', '0', '-y', '0', '-W', String(width), '-H', String(height), file];
  const image = execFileSync(PDFTOPPM, args, { maxBuffer: 64 << 20 });
  const [header, w, h] = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(image.toString('latin1', 0, 40));
  const drawn = image.subarray(header.length);
  // What the face does not cover is white, as on the canvas: the last fraction of a pixel of a
  // side rounded up, or all around a face of another size (an export whose settings differ).
  const pixels = Buffer.alloc(width * height, 255);
  for (let y = 0; y < Number(h); y++) drawn.copy(pixels, y * width, y * Number(w), (y + 1) * Number(w));
  return { width, height, pixels };
}

// A box blur of BLUR_RADIUS pixels, across then down, the edges repeated.
function blurred({ width, height, pixels }) {
  const pass = (source, length, lines, at) => {
    const out = new Float32Array(source.length);
    for (let line = 0; line < lines; line++) {
      for (let i = 0; i < length; i++) {
        let sum = 0;
        for (let k = -BLUR_RADIUS; k <= BLUR_RADIUS; k++) sum += source[at(line, Math.min(length - 1, Math.max(0, i + k)))];
        out[at(line, i)] = sum / (2 * BLUR_RADIUS + 1);
      }
    }
    return out;
  };
  const across = pass(pixels, width, height, (y, x) => y * width + x);
  return { width, height, pixels: pass(across, height, width, (x, y) => y * width + x) };
}

function differingShare(a, b) {
  let differing = 0;
  for (let i = 0; i < a.pixels.length; i++) if (Math.abs(a.pixels[i] - b.pixels[i]) > DIFFERENT) differing++;
  return differing / a.pixels.length;
}

const percent = (share) => `${(share * 100).toFixed(2)} %`;

// A grey PNG: the file viewer's format.
function png({ width, height, pixels }) {
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 0, 0, 0, 0], 8);
  const lines = Buffer.alloc((width + 1) * height);
  for (let y = 0; y < height; y++) lines.set(pixels.subarray(y * width, (y + 1) * width).map(Math.round), y * (width + 1) + 1);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header), chunk('IDAT', deflateSync(lines)), chunk('IEND', Buffer.alloc(0))]);
}

// The preview, the export and where they differ (black) as PNGs; answers their folder.
function saveImages(folder, name, preview, output) {
  mkdirSync(folder, { recursive: true });
  const stem = name.replace(/[^A-Za-z0-9]+/g, '-').replace(/^-|-$/g, '');
  const difference = preview.pixels.map((value, i) => (Math.abs(value - output.pixels[i]) > DIFFERENT ? 0 : 255));
  for (const [kind, image] of [['preview', preview], ['export', output], ['difference', { ...preview, pixels: difference }]]) {
    writeFileSync(path.join(folder, `${stem}.${kind}.png`), png(image));
  }
  return path.join(folder, `${stem}.*.png`);
}

describe('the preview is the exported output', () => {
  let server;
  let browser;
  let downloads;

  before(async () => {
    if (!existsSync(PDFTOPPM)) throw new Error(`${PDFTOPPM} is not installed (Debian package poppler-utils)`);
    server = await startServer();
    browser = await launchBrowser();
    downloads = await mkdtemp(path.join(os.tmpdir(), 'plicora-fidelity-'));
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    if (downloads) await rm(downloads, { recursive: true, force: true });
  });

  for (const [index, row] of rows.entries()) {
    test(row.name, async (t) => {
      const page = await openPage(browser.context, server.url);
      t.after(() => page.close());
      await setControls(page, row.controls);
      await openFixture(page);
      await showFace(page, row.face);
      const preview = await previewGrey(page);
      const exported = await exportPdf(page, path.join(downloads, `${index}.pdf`));
      const output = renderedGrey(exported, row.face, preview.width, preview.height);
      const [seen, made] = [blurred(preview), blurred(output)];
      const share = differingShare(seen, made);
      if (imagesFolder) saveImages(imagesFolder, row.name, seen, made);
      if (share > AGREEING_SHARE) {
        const images = saveImages(imagesFolder ?? (await mkdtemp(path.join(os.tmpdir(), 'plicora-fidelity-failed-'))), row.name, seen, made);
        assert.fail(`${percent(share)} of the pixels differ between the preview and the export of face ${row.face}: ${images}`);
      }

      let other = exported;
      if (row.unlike.controls) {
        await setControls(page, row.unlike.controls);
        other = await exportPdf(page, path.join(downloads, `${index}-unlike.pdf`));
      }
      const unlikeFace = row.unlike.face ?? row.face;
      const unlikeShare = differingShare(seen, blurred(renderedGrey(other, unlikeFace, preview.width, preview.height)));
      t.diagnostic(`differing pixels: ${percent(share)} against the export, ${percent(unlikeShare)} against ${JSON.stringify(row.unlike)}`);
      assert.ok(unlikeShare > AGREEING_SHARE, `face ${unlikeFace} of ${JSON.stringify(row.unlike)} agrees with the preview too (${percent(unlikeShare)} differ)`);
    });
  }
});
