import assert from 'node:assert/strict';
import { test } from 'node:test';
import { KeptFonts, KEPT_FONTS } from '../src/keptFonts';
import type { RendererPage } from '../src/rendererDocument';

// Waits past the timer turn after which the bound is looked at.
const later = () => new Promise((resolve) => setTimeout(resolve, 5));

// A renderer's document whose fetches and drawings end when the test says, and whose cleanups
// let go of every font it read; the page holds `others` fonts of its own.
function fakeDocument(others: number) {
  const state = { others, read: 0, cleanups: 0, refusals: 0, fonts: () => state.others + state.read };
  const fetches: (() => void)[] = [];
  const drawings: (() => void)[] = [];
  const page = {
    getViewport: () => ({ width: 1, height: 1 }),
    render: () => ({ promise: new Promise<void>((resolve) => drawings.push(resolve)) }),
    cleanup: () => true,
  } as unknown as RendererPage;
  // The next `refusals` cleanups are refused, as the renderer refuses one while it draws a page.
  const document = {
    getPage: () => new Promise<RendererPage>((resolve) => fetches.push(() => resolve(page))),
    cleanup: async () => {
      if (state.refusals > 0) {
        state.refusals--;
        throw new Error('a page is being drawn');
      }
      state.cleanups++;
      state.read = 0;
    },
    destroy: async () => undefined,
  };
  return { state, document, fetched: () => fetches.splice(0).forEach((end) => end()), drawn: () => drawings.splice(0).forEach((end) => end()) };
}

const drawingOptions = {} as Parameters<RendererPage['render']>[0];

// Fetches and draws a page, `fonts` more fonts read on the way; answers once its drawing is asked.
async function drawPage(kept: KeptFonts, fake: ReturnType<typeof fakeDocument>, fonts: number): Promise<void> {
  const fetching = kept.getPage(1);
  fake.fetched();
  const page = await fetching;
  fake.state.read += fonts;
  page.render(drawingOptions);
}

test('the fonts of a few pages, up to the bound, are kept for good', async () => {
  const fake = fakeDocument(3);
  const kept = new KeptFonts(fake.document, fake.state.fonts);
  // 8 pages of 8 new fonts each: the bound reached, not passed.
  for (let i = 0; i < 8; i++) {
    await drawPage(kept, fake, KEPT_FONTS / 8);
    fake.drawn();
    await later();
  }
  assert.equal(fake.state.fonts(), 3 + KEPT_FONTS);
  assert.equal(fake.state.cleanups, 0);
});

test('past the bound, the document is cleaned up once no page is being fetched or drawn', async () => {
  const fake = fakeDocument(3);
  const kept = new KeptFonts(fake.document, fake.state.fonts, 10);
  await drawPage(kept, fake, 8);
  await drawPage(kept, fake, 8);
  const fetching = kept.getPage(2);
  fake.drawn();
  await later();
  // 16 fonts kept, but a page is still on its way.
  assert.equal(fake.state.cleanups, 0);
  fake.fetched();
  (await fetching).render(drawingOptions);
  await later();
  assert.equal(fake.state.cleanups, 0);
  fake.drawn();
  await later();
  assert.deepEqual([fake.state.cleanups, fake.state.fonts()], [1, 3]);
});

test('after a cleanup, the fonts the page holds then are not the document\'s, and a refused cleanup is asked again', async () => {
  const fake = fakeDocument(3);
  const kept = new KeptFonts(fake.document, fake.state.fonts, 10);
  const drawAndEnd = async (fonts: number) => {
    await drawPage(kept, fake, fonts);
    fake.drawn();
    await later();
  };
  await drawAndEnd(11);
  assert.deepEqual([fake.state.cleanups, fake.state.fonts()], [1, 3]);
  // The page loads 6 fonts of its own meanwhile: 11 are counted beyond those at the opening.
  fake.state.others += 6;
  await drawAndEnd(5);
  assert.deepEqual([fake.state.cleanups, fake.state.fonts()], [2, 9]);
  // Counted from the 9 held after that cleanup, 10 more are within the bound.
  await drawAndEnd(10);
  assert.deepEqual([fake.state.cleanups, fake.state.fonts()], [2, 19]);
  fake.state.refusals = 1;
  await drawAndEnd(1);
  assert.deepEqual([fake.state.cleanups, fake.state.fonts()], [2, 20]);
  await drawAndEnd(0);
  assert.deepEqual([fake.state.cleanups, fake.state.fonts()], [3, 9]);
});
