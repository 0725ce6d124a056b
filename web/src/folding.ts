// How the printed sheets of the booklets fold into the finished booklet: which half (booklet) or
// quarter (mini-booklet) of which output face holds which of its pages, the faces' sides in
// printing order, and the spreads a reader turns through. The faces follow the engine's plan
// rules, so the folded view cut from the output shows any error of imposition.
import type { Settings } from './settings';

// The settings that decide how the faces fold into the booklet.
const FOLD_KEYS = ['format', 'binding', 'signaturePages', 'flipBacks', 'manualDuplex', 'prependBlank', 'mirror'] as const;
export type FoldSettings = Pick<Settings, (typeof FOLD_KEYS)[number]>;

// The cells of a face: the halves (left, right) of a booklet face; the quarters (top left, top
// right, bottom left, bottom right) of a mini-booklet face, whose bottom row is upside down.
export type FaceCells = 'halves' | 'quarters';

export interface SheetFace {
  // The booklet page held by each cell, counted from 1 with the blank slots.
  pages: number[];
  rotate180: boolean;
  side: 'front' | 'back';
  // The physical sheet, counted from 1 in printing order.
  sheet: number;
}

// Where a page of the finished booklet lies in the output: the face (counted from 0) and its cell.
export interface FoldedPage {
  page: number;
  face: number;
  cell: number;
}

// What the reader sees at once: a cover alone has one side empty.
export interface Spread {
  left: FoldedPage | null;
  right: FoldedPage | null;
}

export interface FoldedBook {
  cells: FaceCells;
  // Every page of the booklet, blank slots included.
  pages: number;
  sheets: number;
  faces: SheetFace[];
  spreads: Spread[];
  // Faces are mirrored as wholes (film or plate output).
  mirror: boolean;
}

interface SheetPair {
  front: number[];
  back: number[];
}

function roundUpToFour(count: number): number {
  return Math.ceil(count / 4) * 4;
}

// Pages per signature: the chosen count, at most the whole list; none chosen, the list rounded up.
function signatureLength(entries: number, signaturePages: number): number {
  return signaturePages > 0 ? Math.min(signaturePages, entries) : roundUpToFour(entries);
}

// The largest signature comes first; each of its sheets takes four pages.
export function sheetsInOneFold(settings: Pick<Settings, 'signaturePages' | 'prependBlank'>, sourcePages: number): number {
  const entries = sourcePages + (settings.prependBlank ? 1 : 0);
  return roundUpToFour(signatureLength(entries, settings.signaturePages)) / 4;
}

const MOST_SHEETS_IN_ONE_FOLD = 20;

// The hint under Signatures for a booklet whose fold gets too thick; null when none is due.
export function foldHint(settings: Pick<Settings, 'format' | 'signaturePages' | 'prependBlank'>, sourcePages: number): string | null {
  if (settings.format !== 'booklet') return null;
  const sheets = sheetsInOneFold(settings, sourcePages);
  if (sheets <= MOST_SHEETS_IN_ONE_FOLD) return null;
  return `${sheets} sheets in one fold: saddle-stitching works best up to about 20. Choose signatures of 16 or 32 pages.`;
}

// Each signature is folded on its own and the signatures are gathered, so the booklet's pages run
// through the signatures' slots in turn. Sheet v of a signature, from the outermost, holds its
// slots a = h − 2v, b = 2v + 1 on the front and c = 2v + 2, e = h − 2v − 1 on the back.
function bookletSheets(entries: number, signaturePages: number, rightBinding: boolean): SheetPair[] {
  const length = signatureLength(entries, signaturePages);
  const sheets: SheetPair[] = [];
  let before = 0;
  for (let first = 0; first < entries; first += length) {
    const slots = roundUpToFour(Math.min(length, entries - first));
    for (let v = 0; v < slots / 4; v++) {
      const [a, b, c, e] = [slots - 2 * v, 2 * v + 1, 2 * v + 2, slots - 2 * v - 1].map((slot) => before + slot);
      sheets.push(rightBinding ? { front: [b, a], back: [e, c] } : { front: [a, b], back: [c, e] });
    }
    before += slots;
  }
  return sheets;
}

// Every sheet folds in quarters into a booklet of its own eight pages.
function miniSheets(entries: number, rightBinding: boolean): SheetPair[] {
  const sheets: SheetPair[] = [];
  for (let before = 0; before < entries; before += 8) {
    const p = (slots: number[]) => slots.map((slot) => before + slot);
    sheets.push(rightBinding ? { front: p([1, 8, 4, 5]), back: p([7, 2, 6, 3]) } : { front: p([8, 1, 5, 4]), back: p([2, 7, 3, 6]) });
  }
  return sheets;
}

// Front, back, front, back; for manual duplex all fronts, then the backs from the last sheet.
function printingOrder(sheets: SheetPair[], flipBacks: boolean, manualDuplex: boolean): SheetFace[] {
  const fronts = sheets.map((pair, index): SheetFace => ({ pages: pair.front, rotate180: false, side: 'front', sheet: index + 1 }));
  const backs = sheets.map((pair, index): SheetFace => ({ pages: pair.back, rotate180: flipBacks, side: 'back', sheet: index + 1 }));
  if (manualDuplex) return [...fronts, ...backs.reverse()];
  return fronts.flatMap((front, index) => [front, backs[index]]);
}

function pagePlaces(faces: readonly SheetFace[]): Map<number, FoldedPage> {
  const places = new Map<number, FoldedPage>();
  faces.forEach((face, faceIndex) => face.pages.forEach((page, cell) => places.set(page, { page, face: faceIndex, cell })));
  return places;
}

// One booklet of `count` pages from `first`: the cover alone, pairs of facing pages, the back
// cover alone. Bound on the left, the cover is a right-hand page and even pages face odd ones
// on their left; bound on the right, the other way round.
function bookletSpreads(first: number, count: number, rightBinding: boolean, places: Map<number, FoldedPage>): Spread[] {
  const place = (page: number) => places.get(page) ?? null;
  const spread = (earlier: FoldedPage | null, later: FoldedPage | null): Spread =>
    rightBinding ? { left: later, right: earlier } : { left: earlier, right: later };
  const last = first + count - 1;
  const spreads = [spread(null, place(first))];
  for (let page = first + 1; page < last; page += 2) spreads.push(spread(place(page), place(page + 1)));
  spreads.push(spread(place(last), null));
  return spreads;
}

// The folded booklet of an output made with `settings` from `sourcePages` pages; null for the
// formats that are not folded.
export function foldedBook(settings: FoldSettings, sourcePages: number): FoldedBook | null {
  if (settings.format !== 'booklet' && settings.format !== 'mini') return null;
  const entries = sourcePages + (settings.prependBlank ? 1 : 0);
  if (entries <= 0) return null;
  const rightBinding = settings.binding === 'right';
  const mini = settings.format === 'mini';
  const sheets = mini ? miniSheets(entries, rightBinding) : bookletSheets(entries, settings.signaturePages, rightBinding);
  const faces = printingOrder(sheets, settings.flipBacks, settings.manualDuplex);
  const places = pagePlaces(faces);
  const pages = places.size;
  const bookletLength = mini ? 8 : pages;
  const spreads: Spread[] = [];
  for (let first = 1; first <= pages; first += bookletLength) spreads.push(...bookletSpreads(first, bookletLength, rightBinding, places));
  return { cells: mini ? 'quarters' : 'halves', pages, sheets: sheets.length, faces, spreads, mirror: settings.mirror };
}

// The folded booklet of the latest settings and page count asked for, kept while they fold the
// same way: a change of creep, paper or anything else that does not fold anew gives the booklet
// made before instead of a new one of every page.
export class LatestFoldedBook {
  private key: string | null = null;
  private book: FoldedBook | null = null;

  of(settings: FoldSettings, sourcePages: number): FoldedBook | null {
    const key = JSON.stringify([...FOLD_KEYS.map((name) => settings[name]), sourcePages]);
    if (key !== this.key) {
      this.book = foldedBook(settings, sourcePages);
      this.key = key;
    }
    return this.book;
  }
}

export function spreadPages(spread: Spread): number[] {
  return [spread.left, spread.right].filter((side) => side !== null).map((side) => side.page).sort((a, b) => a - b);
}

// "Pages 2–3 of 8", or "Page 1 of 8" for a cover.
export function spreadLabel(book: FoldedBook, spread: Spread): string {
  const pages = spreadPages(spread);
  if (pages.length === 1) return `Page ${pages[0]} of ${book.pages}`;
  return `Pages ${pages[0]}–${pages[pages.length - 1]} of ${book.pages}`;
}

// "Front of sheet 2 of 5" for the output face counted from 1.
export function sideLabel(book: FoldedBook, faceNumber: number): string {
  const face = book.faces[faceNumber - 1];
  return `${face.side === 'front' ? 'Front' : 'Back'} of sheet ${face.sheet} of ${book.sheets}`;
}

// The spread that shows `page`.
export function spreadHolding(book: FoldedBook, page: number): number {
  const index = book.spreads.findIndex((spread) => spreadPages(spread).includes(page));
  return Math.max(index, 0);
}

// The spread to open the folded view on from the output face counted from 1: the one with the
// face's first page of the booklet.
export function spreadOfFace(book: FoldedBook, faceNumber: number): number {
  const face = book.faces[faceNumber - 1];
  return face ? spreadHolding(book, Math.min(...face.pages)) : 0;
}

// The output face, counted from 1, that holds the spread's first page.
export function faceOfSpread(book: FoldedBook, spreadIndex: number): number {
  const spread = book.spreads[spreadIndex];
  const first = [spread.left, spread.right].filter((side) => side !== null).sort((a, b) => a.page - b.page)[0];
  return first.face + 1;
}
