import assert from 'node:assert/strict';
import { test } from 'node:test';
import type { PageImages } from '../src/bitmapCache';
import { ReadFailure } from '../src/documentReading';
import type { Box } from '../src/faceGeometry';
import type { PageItem } from '../src/facePlan';
import { Lease } from '../src/lease';
import type { OpenedSource } from '../src/renderer';
import { SourcePages, type Placement } from '../src/sourcePages';
import { NamedDocument } from './fakeHost';
import { until } from './until';

const settle = () => new Promise((resolve) => setImmediate(resolve));

// A renderer whose drawings end when the test says: each is written down as "page box width×height
// at scale", with the view box its viewport was given.
function fakeRenderer() {
  const started: string[] = [];
  const endings: (() => void)[] = [];
  const cleaned: number[] = [];
  class FakeViewport {
    readonly width: number;
    readonly height: number;
    constructor(readonly options: { viewBox: Box; scale: number; rotation: number }) {
      this.width = (options.viewBox[2] - options.viewBox[0]) * options.scale;
      this.height = (options.viewBox[3] - options.viewBox[1]) * options.scale;
    }
  }
  const page = (index: number) => ({
    getViewport: () => new FakeViewport({ viewBox: [0, 0, 612, 792], scale: 1, rotation: 90 }),
    render: ({ canvasContext, viewport }: { canvasContext: { canvas: { width: number; height: number } }; viewport: FakeViewport }) => {
      const { viewBox, scale, rotation } = viewport.options;
      started.push(`p${index} [${viewBox.join(' ')}] ${canvasContext.canvas.width}×${canvasContext.canvas.height} at ${scale} turned ${rotation}`);
      return { promise: new Promise<void>((resolve) => endings.push(resolve)) };
    },
    cleanup: () => cleaned.push(index) > 0,
  });
  const destroyed: string[] = [];
  const opened = {
    renderer: { AnnotationMode: { DISABLE: 0 } },
    document: { numPages: 9, getPage: async (number: number) => page(number - 1), destroy: async () => void destroyed.push('document') },
    reading: new ReadFailure(),
  } as unknown as OpenedSource;
  // Canvases drawn into, and the bitmaps made of them: "width×height", and "closed" once closed.
  const canvases: { width: number; height: number }[] = [];
  const bitmaps: { width: number; height: number; state: string; close(): void }[] = [];
  Object.assign(globalThis, {
    document: {
      createElement: () => {
        const canvas = { width: 0, height: 0, getContext: () => ({ canvas }) };
        canvases.push(canvas);
        return canvas;
      },
    },
    createImageBitmap: async ({ width, height }: { width: number; height: number }) => {
      const bitmap = { width, height, state: `${width}×${height}`, close: () => void (bitmap.state = 'closed') };
      bitmaps.push(bitmap);
      return bitmap;
    },
  });
  return { opened, started, destroyed, cleaned, canvases, bitmaps, endAll: () => endings.splice(0).forEach((end) => end()) };
}

const item = (page: number, box: Box = [0, 0, 612, 792]): PageItem => ({ type: 'page', page, box, matrix: [1, 0, 0, 1, 0, 0], clip: [] });
const placement = (page: number, width: number, box?: Box): Placement => ({ item: item(page, box), size: { width, height: width * 2, scale: width / 612 } });

test('pages wanted on screen are drawn before those drawn ahead, two at a time, unturned, each box once at the sharpest size asked', async () => {
  const renderer = fakeRenderer();
  const document = new NamedDocument('a.pdf', 9);
  let released = 0;
  const pages = new SourcePages(renderer.opened, Lease.of(document, () => released++));

  const drawn = [
    pages.draw(placement(0, 100), true),
    pages.draw(placement(1, 100), true),
    pages.draw(placement(2, 100), true),
    pages.draw(placement(3, 100), false),
    // The same box again, no sharper: it joins the drawing asked for, which now counts as wanted.
    pages.draw(placement(2, 105), false),
    // Another box of the same page is a bitmap of its own.
    pages.draw(placement(3, 50, [0, 396, 306, 792]), true),
  ];
  await settle();
  assert.deepEqual(renderer.started, ['p0 [0 0 612 792] 100×200 at 0.16339869281045752 turned 0', 'p1 [0 0 612 792] 100×200 at 0.16339869281045752 turned 0']);
  // Two at a time: three rounds draw the five bitmaps.
  for (let round = 0; round < 3; round++) {
    renderer.endAll();
    await settle();
  }
  await Promise.all(drawn);
  assert.deepEqual(renderer.started.slice(2).map((line) => line.split(' [')[0] + ' ' + line.split('] ')[1].split(' ')[0]), ['p2 100×200', 'p3 100×200', 'p3 50×100']);

  // Held bitmaps serve any size within 10 % of theirs, and smaller ones; a sharper one is drawn.
  assert.deepEqual([pages.lacks(placement(0, 110)), pages.lacks(placement(0, 40)), pages.lacks(placement(0, 111)), pages.lacks(placement(5, 10))], [false, false, true, true]);
  await pages.draw(placement(0, 100), false);
  const sharper = pages.draw(placement(0, 300), false);
  await settle();
  renderer.endAll();
  await sharper;
  assert.deepEqual([renderer.started.length, pages.held(item(0))?.width], [6, 300]);

  pages.close();
  await settle();
  assert.deepEqual([pages.held(item(0)), renderer.destroyed, released], [null, ['document'], 1]);
});

test('each page is kept as an image bitmap: its canvas is freed once the bitmap is made, the bitmap closed once dropped', async () => {
  const renderer = fakeRenderer();
  const pages = new SourcePages(renderer.opened, Lease.of(new NamedDocument('a.pdf', 9), () => undefined));
  const drawn = [pages.draw(placement(0, 100), false), pages.draw(placement(0, 300), false)];
  await settle();
  renderer.endAll();
  await Promise.all(drawn);
  // The sharper bitmap took the place of the first, which was closed.
  assert.deepEqual(
    [renderer.canvases.map(({ width, height }) => `${width}×${height}`), renderer.bitmaps.map((bitmap) => bitmap.state), pages.held(item(0))?.width],
    [['0×0', '0×0'], ['closed', '300×600'], 300],
  );
  pages.close();
  assert.deepEqual(renderer.bitmaps.map((bitmap) => bitmap.state), ['closed', 'closed']);
});

test('the renderer frees what it kept for drawing a page once its bitmap is drawn', async () => {
  const renderer = fakeRenderer();
  const pages = new SourcePages(renderer.opened, Lease.of(new NamedDocument('a.pdf', 9), () => undefined));
  const drawn = [pages.draw(placement(4, 100), false), pages.draw(placement(7, 100), false)];
  await settle();
  assert.deepEqual(renderer.cleaned, []);
  renderer.endAll();
  await Promise.all(drawn);
  assert.deepEqual(renderer.cleaned, [4, 7]);
});

// Encodes and decodes when the test says; each encoded page is "encoded width×height", each
// decoded one a bitmap as the renderer's are.
function fakeImages() {
  const encodings: { name: string; end(ok: boolean): void }[] = [];
  const decodings: { name: string; end(ok: boolean): void }[] = [];
  type Bitmap = ImageBitmap & { state?: string };
  const decoded: Bitmap[] = [];
  const images: PageImages<ImageBitmap, Blob> = {
    encode: (bitmap) => {
      const name = `${bitmap.width}×${bitmap.height}`;
      bitmap.close();
      return new Promise((resolve, reject) => encodings.push({ name, end: (ok) => (ok ? resolve({ size: 1000, name } as unknown as Blob) : reject(new Error('no'))) }));
    },
    decode: (blob) => {
      const name = (blob as unknown as { name: string }).name;
      const [width, height] = name.split('×').map(Number);
      return new Promise((resolve, reject) => {
        const bitmap = { width, height, state: `decoded ${name}`, close: () => void (bitmap.state = 'closed') } as unknown as Bitmap;
        decodings.push({ name, end: (ok) => (ok ? resolve(bitmap) : reject(new Error('no'))) });
        decoded.push(bitmap);
      });
    },
    free: (bitmap) => bitmap.close(),
  };
  const end = async (list: typeof encodings, ok: boolean) => {
    for (const entry of list.splice(0)) entry.end(ok);
    await settle();
  };
  return { images, encodings, decodings, decoded, encodeAll: (ok: boolean) => end(encodings, ok), decodeAll: (ok: boolean) => end(decodings, ok) };
}

// Bitmaps of 1500 × 3000 pixels: 18 000 000 bytes each, three of them past the 49 766 400 bytes
// decoded (six faces of a 1920 × 1080 screen), where no screen can be asked.
const LARGE = 1500;

// Draws the pages, asked for together (and apart from any asked for before), to the end.
async function drawnTogether(pages: SourcePages, renderer: ReturnType<typeof fakeRenderer>, numbers: number[]) {
  await settle();
  const drawn = numbers.map((page) => pages.draw(placement(page, LARGE), false));
  for (let round = 0; round < numbers.length; round++) {
    await settle();
    renderer.endAll();
  }
  await Promise.all(drawn);
  await settle();
}

function encodedPages() {
  const renderer = fakeRenderer();
  const fakes = fakeImages();
  const pages = new SourcePages(renderer.opened, Lease.of(new NamedDocument('a.pdf', 9), () => undefined), fakes.images);
  return { renderer, ...fakes, pages };
}

test('the pages asked for together stay decoded; past the decoded bound the least recently used others are encoded, and still count as held', async () => {
  const { renderer, encodings, encodeAll, pages } = encodedPages();
  await drawnTogether(pages, renderer, [0, 1, 2]);
  assert.deepEqual([encodings.length, [0, 1, 2].map((page) => pages.held(item(page))?.width)], [0, [LARGE, LARGE, LARGE]]);

  // A usual screen's decoded bound (three faces of 1920×1080) holds one such page.
  await drawnTogether(pages, renderer, [3]);
  assert.deepEqual(encodings.map((encoding) => encoding.name), ['1500×3000', '1500×3000', '1500×3000']);
  await encodeAll(true);
  assert.deepEqual([0, 1, 2, 3].map((page) => pages.held(item(page))?.width ?? null), [null, null, null, LARGE]);
  // Encoded, page 0 needs nothing drawn ahead; only a sharper bitmap is.
  assert.deepEqual([pages.lacks(placement(0, LARGE)), pages.lacks(placement(0, 1700))], [false, true]);
  await pages.draw(placement(0, LARGE), true);
  assert.equal(renderer.started.length, 4);
});

test('a page held encoded is decoded again for a face, not drawn again; a sharper one is drawn meanwhile', async () => {
  const { renderer, decodings, encodeAll, decodeAll, pages } = encodedPages();
  await drawnTogether(pages, renderer, [0, 1, 2]);
  await drawnTogether(pages, renderer, [3]);
  await encodeAll(true);

  let decoded = false;
  const drawn = pages.draw(placement(0, LARGE), false).then(() => (decoded = true));
  const sharper = pages.draw(placement(1, 1700), false);
  await settle();
  assert.deepEqual([decodings.map((decoding) => decoding.name), decoded, renderer.started.length], [['1500×3000', '1500×3000'], false, 5]);
  assert.match(renderer.started[4], /^p1 .* 1700×3400/);
  await decodeAll(true);
  await drawn;
  assert.equal((pages.held(item(0)) as unknown as { state: string }).state, 'decoded 1500×3000');
  await sharper;
  renderer.endAll();
  await until(() => pages.held(item(1))?.width === 1700, 'the sharper drawing');
});

test('a page that fails to encode is drawn again when wanted, one that fails to decode too', async () => {
  const { renderer, encodeAll, decodeAll, pages } = encodedPages();
  await drawnTogether(pages, renderer, [0, 1, 2]);
  await drawnTogether(pages, renderer, [3]);
  await encodeAll(false);
  assert.deepEqual([pages.lacks(placement(0, LARGE)), pages.lacks(placement(1, LARGE))], [true, true]);

  await drawnTogether(pages, renderer, [5]);
  await encodeAll(true);
  const drawn = pages.draw(placement(2, LARGE), false);
  await decodeAll(false);
  await settle();
  assert.match(renderer.started.at(-1) as string, /^p2 /);
  renderer.endAll();
  await drawn;
  assert.equal(pages.held(item(2))?.width, LARGE);
});

test('closing frees every bitmap and ends the decoding waited for, the page decoded then freed too', async () => {
  const { renderer, decodings, decoded, encodeAll, decodeAll, pages } = encodedPages();
  await drawnTogether(pages, renderer, [0, 1, 2]);
  await drawnTogether(pages, renderer, [3]);
  await encodeAll(true);
  const drawn = pages.draw(placement(0, LARGE), false);
  assert.equal(decodings.length, 1);
  pages.close();
  await decodeAll(true);
  await drawn;
  assert.deepEqual([renderer.started.length, renderer.bitmaps.map((bitmap) => bitmap.state), decoded.map((bitmap) => bitmap.state)], [4, ['closed', 'closed', 'closed', 'closed'], ['closed']]);
});
