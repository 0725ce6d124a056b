import assert from 'node:assert/strict';
import { test } from 'node:test';
import { faceOfSpread, foldedBook, foldHint, LatestFoldedBook, sideLabel, spreadLabel, spreadOfFace, type FoldedBook, type FoldSettings, type Spread } from '../src/folding';
import type { Matrix } from '../src/faceGeometry';
import { cellBox, cellToTarget, undoSheetTransform } from '../src/spreadDrawing';

const booklet: FoldSettings = { format: 'booklet', binding: 'left', signaturePages: 0, flipBacks: false, manualDuplex: false, prependBlank: false, mirror: false };

// Faces as "left|right" (quarters as "topLeft topRight / bottomLeft bottomRight"), a turned face
// marked "↻"; sides as F or B with the sheet; spreads as "left|right" with "-" for no page.
function facesText(book: FoldedBook): string {
  return book.faces
    .map((face) => (face.pages.length === 2 ? face.pages.join('|') : `${face.pages.slice(0, 2).join(' ')} / ${face.pages.slice(2).join(' ')}`) + (face.rotate180 ? '↻' : ''))
    .join(', ');
}

function sidesText(book: FoldedBook): string {
  return book.faces.map((face) => `${face.side === 'front' ? 'F' : 'B'}${face.sheet}`).join(' ');
}

function spreadsText(book: FoldedBook): string {
  const side = (page: Spread['left']) => (page === null ? '-' : String(page.page));
  return book.spreads.map((spread) => `${side(spread.left)}|${side(spread.right)}`).join(' ');
}

const cases: { name: string; settings: Partial<FoldSettings>; pages: number; faces: string; sides: string; spreads: string }[] = [
  {
    name: '8 pages',
    settings: {},
    pages: 8,
    faces: '8|1, 2|7, 6|3, 4|5',
    sides: 'F1 B1 F2 B2',
    spreads: '-|1 2|3 4|5 6|7 8|-',
  },
  {
    name: '8 pages bound on the right',
    settings: { binding: 'right' },
    pages: 8,
    faces: '1|8, 7|2, 3|6, 5|4',
    sides: 'F1 B1 F2 B2',
    spreads: '1|- 3|2 5|4 7|6 -|8',
  },
  {
    name: '10 pages: two blank slots at the end',
    settings: {},
    pages: 10,
    faces: '12|1, 2|11, 10|3, 4|9, 8|5, 6|7',
    sides: 'F1 B1 F2 B2 F3 B3',
    spreads: '-|1 2|3 4|5 6|7 8|9 10|11 12|-',
  },
  {
    name: '10 pages in signatures of 8: the second signature has one sheet',
    settings: { signaturePages: 8 },
    pages: 10,
    faces: '8|1, 2|7, 6|3, 4|5, 12|9, 10|11',
    sides: 'F1 B1 F2 B2 F3 B3',
    spreads: '-|1 2|3 4|5 6|7 8|9 10|11 12|-',
  },
  {
    name: '20 pages in signatures of 8',
    settings: { signaturePages: 8 },
    pages: 20,
    faces: '8|1, 2|7, 6|3, 4|5, 16|9, 10|15, 14|11, 12|13, 20|17, 18|19',
    sides: 'F1 B1 F2 B2 F3 B3 F4 B4 F5 B5',
    spreads: '-|1 2|3 4|5 6|7 8|9 10|11 12|13 14|15 16|17 18|19 20|-',
  },
  {
    name: '20 pages in signatures of 8, manual duplex: fronts, then backs from the last sheet',
    settings: { signaturePages: 8, manualDuplex: true },
    pages: 20,
    faces: '8|1, 6|3, 16|9, 14|11, 20|17, 18|19, 12|13, 10|15, 4|5, 2|7',
    sides: 'F1 F2 F3 F4 F5 B5 B4 B3 B2 B1',
    spreads: '-|1 2|3 4|5 6|7 8|9 10|11 12|13 14|15 16|17 18|19 20|-',
  },
  {
    name: '8 pages with flipped backs',
    settings: { flipBacks: true },
    pages: 8,
    faces: '8|1, 2|7↻, 6|3, 4|5↻',
    sides: 'F1 B1 F2 B2',
    spreads: '-|1 2|3 4|5 6|7 8|-',
  },
  {
    name: '5 pages after a blank: the blank is page 1',
    settings: { prependBlank: true },
    pages: 5,
    faces: '8|1, 2|7, 6|3, 4|5',
    sides: 'F1 B1 F2 B2',
    spreads: '-|1 2|3 4|5 6|7 8|-',
  },
  {
    name: 'a single page',
    settings: {},
    pages: 1,
    faces: '4|1, 2|3',
    sides: 'F1 B1',
    spreads: '-|1 2|3 4|-',
  },
  {
    name: 'mini, 8 pages',
    settings: { format: 'mini' },
    pages: 8,
    faces: '8 1 / 5 4, 2 7 / 3 6',
    sides: 'F1 B1',
    spreads: '-|1 2|3 4|5 6|7 8|-',
  },
  {
    name: 'mini bound on the right with flipped backs',
    settings: { format: 'mini', binding: 'right', flipBacks: true },
    pages: 8,
    faces: '1 8 / 4 5, 7 2 / 6 3↻',
    sides: 'F1 B1',
    spreads: '1|- 3|2 5|4 7|6 -|8',
  },
  {
    name: 'mini, 12 pages in manual duplex: each sheet a booklet of its own',
    settings: { format: 'mini', manualDuplex: true, signaturePages: 8 },
    pages: 12,
    faces: '8 1 / 5 4, 16 9 / 13 12, 10 15 / 11 14, 2 7 / 3 6',
    sides: 'F1 F2 B2 B1',
    spreads: '-|1 2|3 4|5 6|7 8|- -|9 10|11 12|13 14|15 16|-',
  },
];

for (const entry of cases) {
  test(`the folded booklet: ${entry.name}`, () => {
    const book = foldedBook({ ...booklet, ...entry.settings }, entry.pages) as FoldedBook;
    assert.deepEqual([facesText(book), sidesText(book), spreadsText(book)], [entry.faces, entry.sides, entry.spreads]);
  });
}

test('only the booklets fold, and only with pages', () => {
  for (const format of ['nup', 'numbers', 'crop']) assert.equal(foldedBook({ ...booklet, format }, 8), null);
  assert.equal(foldedBook(booklet, 0), null);
});

test('the latest folded booklet is made again only when what folds changes', () => {
  const books = new LatestFoldedBook();
  const first = books.of(booklet, 8);
  const unfolded = { ...booklet, paper: 'letter', creep: 0.5 } as FoldSettings;
  assert.equal(books.of(unfolded, 8), first);
  const changes: [Partial<FoldSettings>, number][] = [[{ signaturePages: 4 }, 8], [{ mirror: true }, 8], [{}, 12], [{ format: 'nup' }, 8]];
  for (const [change, pages] of changes) {
    const book = books.of({ ...booklet, ...change }, pages);
    assert.notEqual(book, first);
    assert.deepEqual(book, foldedBook({ ...booklet, ...change }, pages));
    books.of(booklet, 8);
  }
});

test('labels count every page, blank slots too, and physical sheets', () => {
  const book = foldedBook({ ...booklet, manualDuplex: true }, 6) as FoldedBook;
  assert.deepEqual(book.spreads.map((spread) => spreadLabel(book, spread)), ['Page 1 of 8', 'Pages 2–3 of 8', 'Pages 4–5 of 8', 'Pages 6–7 of 8', 'Page 8 of 8']);
  assert.deepEqual([1, 2, 3, 4].map((face) => sideLabel(book, face)), ['Front of sheet 1 of 2', 'Front of sheet 2 of 2', 'Back of sheet 2 of 2', 'Back of sheet 1 of 2']);
});

test('entering the folded view shows the first page of the face; leaving it, the face of the first page shown', () => {
  const book = foldedBook({ ...booklet, manualDuplex: true }, 8) as FoldedBook;
  // Faces: 8|1, 6|3, 4|5, 2|7.
  assert.deepEqual([1, 2, 3, 4].map((face) => spreadOfFace(book, face)), [0, 1, 2, 1]);
  assert.deepEqual([0, 1, 2, 3, 4].map((spread) => faceOfSpread(book, spread)), [1, 4, 3, 2, 1]);
});

test('the hint about the fold comes for a booklet signature of more than 20 sheets', () => {
  const hint = (settings: Partial<FoldSettings>, pages: number) => foldHint({ ...booklet, ...settings }, pages);
  assert.equal(hint({}, 84), '21 sheets in one fold: saddle-stitching works best up to about 20. Choose signatures of 16 or 32 pages.');
  assert.equal(hint({ prependBlank: true }, 80), '21 sheets in one fold: saddle-stitching works best up to about 20. Choose signatures of 16 or 32 pages.');
  assert.equal(hint({}, 80), null);
  assert.equal(hint({ signaturePages: 32 }, 200), null);
  assert.equal(hint({ format: 'mini' }, 200), null);
  assert.equal(hint({ format: 'nup' }, 200), null);
});

function apply([a, b, c, d, e, f]: Matrix, [x, y]: [number, number]): [number, number] {
  return [a * x + c * y + e, b * x + d * y + f];
}

// A face 100 × 60 pixels. Where the engine drew the top left corner of a cell's page (for the
// lower quarters, which it turned, that corner is the cell's bottom right), seen on the rendered
// face after the face's own turn and mirroring, must land at the top left of the page's place.
test('a cut cell lands upright at its place in the spread', () => {
  const rows: { cells: 'halves' | 'quarters'; cell: number; rotate180: boolean; mirror: boolean; drawn: [number, number] }[] = [
    { cells: 'halves', cell: 0, rotate180: false, mirror: false, drawn: [0, 0] },
    { cells: 'halves', cell: 1, rotate180: false, mirror: false, drawn: [50, 0] },
    { cells: 'halves', cell: 0, rotate180: true, mirror: false, drawn: [100, 60] },
    { cells: 'halves', cell: 1, rotate180: false, mirror: true, drawn: [50, 0] },
    { cells: 'halves', cell: 1, rotate180: true, mirror: true, drawn: [50, 60] },
    { cells: 'quarters', cell: 1, rotate180: false, mirror: false, drawn: [50, 0] },
    { cells: 'quarters', cell: 2, rotate180: false, mirror: false, drawn: [50, 60] },
    { cells: 'quarters', cell: 3, rotate180: true, mirror: false, drawn: [0, 0] },
    { cells: 'quarters', cell: 0, rotate180: true, mirror: false, drawn: [100, 60] },
  ];
  for (const row of rows) {
    const box = cellBox(row.cells, row.cell, 100, 60);
    const undone = apply(undoSheetTransform(row.rotate180, row.mirror, 100, 60), row.drawn);
    assert.deepEqual(apply(cellToTarget(box, 7), undone), [7, 0], JSON.stringify(row));
  }
});
