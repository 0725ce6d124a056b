import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ReadFailure } from '../src/documentReading';
import type { Box } from '../src/faceGeometry';
import type { PageItem } from '../src/facePlan';
import { Lease } from '../src/lease';
import type { OpenedSource } from '../src/renderer';
import { SourcePages, type Placement } from '../src/sourcePages';
import { NamedDocument } from './fakeHost';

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
