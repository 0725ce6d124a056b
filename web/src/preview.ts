// The sheet preview: one sheet face at a time, or in the folded view one spread of the folded
// booklet cut from its faces, composed on the canvas from the faces' descriptions and the opened
// document's pages, fitted into the stage at the display's pixel density.
//
// For tests: once the sharpest composition of what is shown is on the canvas, the canvas carries
// `data-face-drawn` with the number of the face shown (counted from 1), or in the folded view
// `data-spread-drawn` with the number of the spread shown (counted from 1); a new drawing removes
// both until it is done.
import { ui } from './elements';
import { composeFace, PAPER } from './faceComposer';
import { bitmapSize, placedSize, type Size } from './faceGeometry';
import { pageItems, type Face } from './facePlan';
import { faceOfSpread, sideLabel, spreadHolding, spreadLabel, spreadOfFace, spreadPages, type FoldedBook } from './folding';
import type { EngineDocument } from './host';
import type { Lease } from './lease';
import type { PlannedFaces } from './plannedFaces';
import { loadTextFont, openSource, prepareRenderer } from './renderer';
import { SourcePages, type Placement } from './sourcePages';
import { drawSpread, spreadSides, spreadSize } from './spreadDrawing';

export { prepareRenderer };

const INSET_PX = 24;
// The navigator's gap above it and its space below it (the preview's gap and bottom padding in
// app.css).
const NAVIGATOR_MARGINS_PX = 10 + 14;
const MIN_AREA_PX = 50;
const FACE_DRAWN = 'data-face-drawn';
const SPREAD_DRAWN = 'data-spread-drawn';

interface FoldedView {
  book: FoldedBook;
  spread: number;
}

// The opened documents' pages, oldest first: the one shown, and any opened since.
let sources: { document: EngineDocument; pages: Promise<SourcePages> }[] = [];
let planned: PlannedFaces | null = null;
let sheet = 1;
// The folded booklet of the faces shown, when they are one.
let book: FoldedBook | null = null;
let foldedChosen = false;
// The spread shown while the folded view is chosen and the faces are a folded booklet.
let folded: FoldedView | null = null;
let shows = 0;
let draws = 0;

// The renderer opens each opened document once, while its first plan is asked for.
export function openDocument(source: Lease<EngineDocument>): void {
  if (sources.some((entry) => entry.document === source.value)) {
    source.release();
    return;
  }
  const opening = Promise.resolve().then(() => openSource(source.value.previewSource()));
  const entry = { document: source.value, pages: opening.then((opened) => new SourcePages(opened, source)) };
  entry.pages.catch(() => {
    sources = sources.filter((other) => other !== entry);
    source.release();
  });
  sources.push(entry);
}

function pagesOf(faces: PlannedFaces): Promise<SourcePages> {
  if (!sources.some((entry) => entry.document === faces.document)) openDocument(faces.shareDocument());
  return (sources.find((entry) => entry.document === faces.document) as (typeof sources)[number]).pages;
}

// Documents opened before the one shown are shown no more.
function closeBefore(document: EngineDocument): void {
  const index = sources.findIndex((entry) => entry.document === document);
  for (const entry of sources.slice(0, index)) void entry.pages.then((pages) => pages.close(), () => undefined);
  sources = sources.slice(index);
}

// The spread that the folded view opens on for `fold`: the one with the first page shown, or the
// one with the first page of the face shown.
function spreadFor(fold: FoldedBook): number {
  const pageShown = folded ? spreadPages(folded.book.spreads[folded.spread])[0] : null;
  return pageShown === null ? spreadOfFace(fold, sheet) : spreadHolding(fold, Math.min(pageShown, fold.pages));
}

function facesOfSpreads(fold: FoldedBook, spreads: number[]): number[] {
  const wanted = spreads.filter((index) => index >= 0 && index < fold.spreads.length);
  return [...new Set(wanted.flatMap((index) => spreadSides(fold.spreads[index]).map((side) => side.face + 1)))];
}

// The faces that the preview shows for `fold` and those it draws ahead: asked for with the plan.
export function wantedSheets(fold: FoldedBook | null): number[] {
  if (foldedChosen && fold) {
    const spread = spreadFor(fold);
    return facesOfSpreads(fold, [spread, spread + 1, spread - 1]);
  }
  return [sheet, sheet + 1, sheet - 1].filter((wanted) => wanted >= 1);
}

// Shows the faces of a new plan, with its folded booklet when it is one; resolves once they are
// drawn from what is at hand. The sheet or the pages being viewed stay, within the new count.
export async function showFaces(faces: PlannedFaces, fold: FoldedBook | null): Promise<void> {
  const show = ++shows;
  try {
    await pagesOf(faces);
  } catch (error) {
    faces.release();
    throw error;
  }
  if (show !== shows) {
    faces.release();
    return;
  }
  closeBefore(faces.document);
  planned?.release();
  planned = faces;
  const nextBook = fold?.faces.length === faces.sheets ? fold : null;
  const spread = nextBook && foldedChosen ? spreadFor(nextBook) : 0;
  book = nextBook;
  sheet = Math.min(sheet, faces.sheets) || 1;
  folded = foldedChosen && book ? { book, spread } : null;
  await showCurrentSheet();
}

function sheetCount(): number {
  return planned?.sheets ?? 0;
}

function clamp(value: number, lowest: number, highest: number): number {
  return Math.min(Math.max(value, lowest), highest);
}

// Moves by sheet faces, or by spreads in the folded view.
export function moveSheet(delta: number): number {
  if (folded) folded.spread = clamp(folded.spread + delta, 0, folded.book.spreads.length - 1);
  else if (planned) sheet = clamp(sheet + delta, 1, sheetCount());
  return sheet;
}

// The folded view stays chosen across plans; it shows while the faces are a folded booklet.
// Leaving it returns to the face that holds the spread shown.
export function toggleFolded(): void {
  foldedChosen = !foldedChosen;
  if (folded) sheet = faceOfSpread(folded.book, folded.spread);
  folded = foldedChosen && book ? { book, spread: spreadOfFace(book, sheet) } : null;
}

// The sheet fits the stage above the navigator, with an inset all round.
function fittedScale(size: Size, stage: HTMLElement): number {
  const navigator = ui.sheetNav.offsetHeight + NAVIGATOR_MARGINS_PX;
  const width = Math.max(MIN_AREA_PX, stage.clientWidth - 2 * INSET_PX);
  const height = Math.max(MIN_AREA_PX, stage.clientHeight - navigator - 2 * INSET_PX);
  return Math.min(width / size.width, height / size.height);
}

// Sizes the canvas to `size` device pixels, shown at the display's pixel density.
function sizedContext(canvas: HTMLCanvasElement, size: Size, ratio: number): CanvasRenderingContext2D {
  canvas.width = Math.ceil(size.width);
  canvas.height = Math.ceil(size.height);
  canvas.style.width = `${Math.floor(size.width / ratio)}px`;
  canvas.style.height = `${Math.floor(size.height / ratio)}px`;
  const context = canvas.getContext('2d', { alpha: false });
  if (!context) throw new Error('the preview canvas has no 2-D drawing context');
  return context;
}

function placements(faces: Face[], scale: number): Placement[] {
  return faces.flatMap((face) => pageItems(face).map((item) => ({ item, size: bitmapSize(item.box, placedSize(item.box, item.matrix, scale)) })));
}

// What a view draws: its faces at one scale, and how the composed faces go onto the canvas.
interface View {
  faces: Face[];
  scale: number;
  present(compose: (face: Face, context: CanvasRenderingContext2D) => void): void;
  drawnAttribute: [string, string];
}

// Composes the view from the bitmaps at hand once every page has one, drawing at once those that
// have none; then again once the pages wanting sharper bitmaps have them. Answers whether it got
// to the end before a newer drawing took over.
async function paint(view: View, pages: SourcePages, isCurrent: () => boolean): Promise<boolean> {
  const wanted = placements(view.faces, view.scale);
  const fonts = view.faces.some((face) => face.items.some((item) => item.type === 'text')) ? loadTextFont().catch(() => undefined) : undefined;
  await Promise.all([...wanted.filter((placement) => pages.held(placement.item) === null).map((placement) => pages.draw(placement, false)), fonts]);
  const compose = (face: Face, context: CanvasRenderingContext2D) => composeFace(context, face, view.scale, (item) => pages.held(item));
  if (!isCurrent()) return false;
  view.present(compose);
  const blurred = wanted.filter((placement) => pages.lacks(placement));
  if (blurred.length > 0) {
    await Promise.all(blurred.map((placement) => pages.draw(placement, false)));
    if (!isCurrent()) return false;
    view.present(compose);
  }
  ui.previewCanvas.setAttribute(...view.drawnAttribute);
  return true;
}

function faceView(face: Face, ratio: number): View {
  const scale = fittedScale(face, ui.stage) * ratio;
  return {
    faces: [face],
    scale,
    present: (compose) => compose(face, sizedContext(ui.previewCanvas, { width: face.width * scale, height: face.height * scale }, ratio)),
    drawnAttribute: [FACE_DRAWN, String(face.sheet)],
  };
}

// The faces of a spread are composed off screen, then cut into the spread on the canvas.
function spreadView(view: FoldedView, faces: Face[], ratio: number): View {
  const spread = view.book.spreads[view.spread];
  const scale = fittedScale(spreadSize(view.book, spread, faces[0].width, faces[0].height), ui.stage) * ratio;
  return {
    faces,
    scale,
    present: (compose) => {
      const canvases = new Map<number, HTMLCanvasElement>();
      for (const face of faces) {
        const canvas = document.createElement('canvas');
        compose(face, sizedContext(canvas, { width: face.width * scale, height: face.height * scale }, 1));
        canvases.set(face.sheet - 1, canvas);
      }
      const first = canvases.get(faces[0].sheet - 1) as HTMLCanvasElement;
      const context = sizedContext(ui.previewCanvas, spreadSize(view.book, spread, first.width, first.height), ratio);
      context.fillStyle = PAPER;
      context.fillRect(0, 0, context.canvas.width, context.canvas.height);
      drawSpread(context, view.book, spread, canvases);
      // A slider dragged in the folded view composes faces at every step: their pixels go now,
      // not whenever the canvases are collected.
      for (const canvas of canvases.values()) canvas.width = canvas.height = 0;
    },
    drawnAttribute: [SPREAD_DRAWN, String(view.spread + 1)],
  };
}

// The pages of the faces next to those shown, drawn at the size they will be shown at, behind
// every page wanted on screen.
async function drawAhead(faces: PlannedFaces, pages: SourcePages, ratio: number, isCurrent: () => boolean): Promise<void> {
  const neighbours = folded ? facesOfSpreads(folded.book, [folded.spread + 1, folded.spread - 1]) : [sheet + 1, sheet - 1].filter((wanted) => wanted >= 1 && wanted <= faces.sheets);
  const neighbourFaces = await faces.faces(neighbours);
  if (!isCurrent()) return;
  for (const face of neighbourFaces) {
    const scale = folded ? fittedScale(spreadSize(folded.book, folded.book.spreads[folded.spread], face.width, face.height), ui.stage) * ratio : fittedScale(face, ui.stage) * ratio;
    for (const placement of placements([face], scale)) if (pages.lacks(placement)) void pages.draw(placement, true).catch(() => undefined);
  }
}

// Draws overlap (paging, resizing, new plans): each supersedes the one before, which stops at
// its next step.
async function drawShown(): Promise<void> {
  const faces = planned;
  if (faces === null) return;
  const draw = ++draws;
  const isCurrent = () => draw === draws && planned === faces;
  ui.previewCanvas.removeAttribute(FACE_DRAWN);
  ui.previewCanvas.removeAttribute(SPREAD_DRAWN);
  const view = folded;
  const pages = await pagesOf(faces);
  const numbers = view ? spreadSides(view.book.spreads[view.spread]).map((side) => side.face + 1) : [sheet];
  const shown = await faces.faces(numbers);
  if (!isCurrent()) return;
  const ratio = window.devicePixelRatio || 1;
  if (!(await paint(view ? spreadView(view, shown, ratio) : faceView(shown[0], ratio), pages, isCurrent))) return;
  whenIdle(() => drawAhead(faces, pages, ratio, isCurrent).catch(() => undefined));
}

// Once the person and the page have nothing else to do; soon where the browser cannot tell.
function whenIdle(work: () => void): void {
  if ('requestIdleCallback' in window) window.requestIdleCallback(work);
  else setTimeout(work, 0);
}

export async function showCurrentSheet(): Promise<void> {
  const label = folded ? spreadLabel(folded.book, folded.book.spreads[folded.spread]) : `Sheet ${sheet} of ${sheetCount()}`;
  ui.sheetLabel.textContent = label;
  ui.previewCanvas.setAttribute('aria-label', label);
  // The sides of the faces are named under the sheet shown, not in the folded view.
  const sides = folded ? null : book;
  ui.sheetSide.hidden = sides === null;
  ui.sheetSide.textContent = sides ? sideLabel(sides, sheet) : '';
  ui.foldedButton.setAttribute('aria-pressed', String(foldedChosen));
  await drawShown();
}
