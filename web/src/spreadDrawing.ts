// Draws a spread of the folded booklet from composed sheet faces: each page is its face's half or
// quarter, cut out and turned upright as the reader holds it once the sheet is folded.
import type { Matrix } from './faceGeometry';
import type { FaceCells, FoldedBook, FoldedPage, Spread } from './folding';

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

// A cell of a face `width` × `height` (y downwards) and whether the engine drew its page upside
// down: the lower row of the mini-booklet's quarters.
export function cellBox(cells: FaceCells, cell: number, width: number, height: number): Box & { turned: boolean } {
  if (cells === 'halves') return { x: (cell % 2) * (width / 2), y: 0, width: width / 2, height, turned: false };
  const row = Math.floor(cell / 2);
  return { x: (cell % 2) * (width / 2), y: row * (height / 2), width: width / 2, height: height / 2, turned: row === 1 };
}

// The face's own turn and mirroring, undone: both are their own inverses and commute.
export function undoSheetTransform(rotate180: boolean, mirror: boolean, width: number, height: number): Matrix {
  const flipX = rotate180 !== mirror;
  return [flipX ? -1 : 1, 0, 0, rotate180 ? -1 : 1, flipX ? width : 0, rotate180 ? height : 0];
}

// From the face's unturned drawing to the page's place at `targetX` in the spread, turning a cell
// the engine drew upside down.
export function cellToTarget(box: Box & { turned: boolean }, targetX: number): Matrix {
  if (box.turned) return [-1, 0, 0, -1, targetX + box.width + box.x, box.height + box.y];
  return [1, 0, 0, 1, targetX - box.x, -box.y];
}

export interface SpreadSize {
  width: number;
  height: number;
}

// The size of one page of the booklet, for faces of `faceWidth` × `faceHeight`.
export function foldedPageSize(cells: FaceCells, faceWidth: number, faceHeight: number): SpreadSize {
  return { width: faceWidth / 2, height: cells === 'halves' ? faceHeight : faceHeight / 2 };
}

export function spreadSides(spread: Spread): FoldedPage[] {
  return [spread.left, spread.right].filter((side) => side !== null);
}

// A cover alone takes one page's width, two facing pages two.
export function spreadSize(book: FoldedBook, spread: Spread, faceWidth: number, faceHeight: number): SpreadSize {
  const page = foldedPageSize(book.cells, faceWidth, faceHeight);
  return { width: page.width * spreadSides(spread).length, height: page.height };
}

// Draws the spread into `context` from the faces composed at one size; `faces` maps an output
// face, counted from 0, to its composed canvas.
export function drawSpread(context: CanvasRenderingContext2D, book: FoldedBook, spread: Spread, faces: Map<number, HTMLCanvasElement>): void {
  const sides = spreadSides(spread);
  sides.forEach((side, index) => {
    const rendered = faces.get(side.face);
    if (!rendered) return;
    const box = cellBox(book.cells, side.cell, rendered.width, rendered.height);
    const targetX = index * box.width;
    context.save();
    context.beginPath();
    context.rect(targetX, 0, box.width, box.height);
    context.clip();
    context.transform(...cellToTarget(box, targetX));
    context.transform(...undoSheetTransform(book.faces[side.face].rotate180, book.mirror, rendered.width, rendered.height));
    context.drawImage(rendered, 0, 0);
    context.restore();
  });
  if (sides.length === 2) drawFold(context);
}

const FOLD_SHADE = 'rgba(0, 0, 0, 0.22)';

// A thin shade down the middle where facing pages meet.
function drawFold(context: CanvasRenderingContext2D): void {
  const { width, height } = context.canvas;
  const line = Math.max(1, Math.round(width / 600));
  context.fillStyle = FOLD_SHADE;
  context.fillRect(Math.round(width / 2 - line / 2), 0, line, height);
}
