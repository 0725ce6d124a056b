// The sheet preview: one sheet face of the latest output at a time, or in the folded view one
// spread of the folded booklet cut from its faces, drawn by the PDF renderer into the canvas,
// fitted into the stage at the display's pixel density.
import { ui } from './elements';
import { faceOfSpread, sideLabel, spreadHolding, spreadLabel, spreadOfFace, spreadPages, type FoldedBook } from './folding';
import type { SheetAlone } from './host';
import { ReadFailure, sourceParameters, type PreviewSource, type RangeReaderFactory } from './outputReading';
import { warmUpPdf } from './rendererWarmUp';
import { drawSpread, spreadSides, spreadSize } from './spreadDrawing';

interface RenderTask {
  promise: Promise<void>;
  cancel(): void;
}

interface Viewport {
  width: number;
  height: number;
}

interface RendererPage {
  getViewport(options: { scale: number }): Viewport;
  render(options: { canvasContext: CanvasRenderingContext2D; viewport: Viewport }): RenderTask;
}

interface RendererDocument {
  numPages: number;
  getPage(pageNumber: number): Promise<RendererPage>;
  destroy(): Promise<void>;
}

interface LoadingTask {
  promise: Promise<RendererDocument>;
  destroy(): Promise<void>;
}

interface Renderer {
  GlobalWorkerOptions: { workerSrc: string };
  PDFWorker: new () => object;
  PDFDataRangeTransport: RangeReaderFactory;
  getDocument(options: Record<string, unknown>): LoadingTask;
  RenderingCancelledException: new (...args: never[]) => Error;
}

const INSET_PX = 24;
const MIN_AREA_PX = 50;
const PAPER = '#ffffff';

// The renderer's files sit beside the page's script.
function assetUrl(path: string): string {
  return new URL(`vendor/pdfjs/${path}`, import.meta.url).href;
}

let renderer: Promise<Renderer> | null = null;
// One renderer worker for every output: starting a worker per output costs more than opening it.
let rendererWorker: object | null = null;
let previewDocument: RendererDocument | null = null;
let previewReading = new ReadFailure();
let sheet = 1;
// The folded booklet of the output shown, when it is one.
let book: FoldedBook | null = null;
let foldedChosen = false;
// Where the document shown is one sheet face made alone: the whole output's face count, the
// document's page that shows the face, and the folded booklet that names the sides of the faces.
let alone: { sheets: number; page: number; book: FoldedBook | null } | null = null;

interface FoldedView {
  book: FoldedBook;
  spread: number;
}

// The spread shown while the folded view is chosen and the output is a folded booklet.
let folded: FoldedView | null = null;
let renderTask: RenderTask | null = null;
let renderCounter = 0;

// Loaded on first need and kept; a failed load is forgotten so that the next need tries again.
function loadRenderer(): Promise<Renderer> {
  if (!renderer) {
    renderer = (import(/* webpackIgnore: true */ assetUrl('pdf.min.mjs')) as Promise<Renderer>).then((module) => {
      module.GlobalWorkerOptions.workerSrc = assetUrl('pdf.worker.min.mjs');
      rendererWorker = new module.PDFWorker();
      warmUp(module).catch(() => undefined);
      return module;
    });
    renderer.catch(() => {
      renderer = null;
    });
  }
  return renderer;
}

// What the renderer opens every document with: the one worker and its files beside the page.
function openingOptions(): Record<string, unknown> {
  return { worker: rendererWorker, cMapUrl: assetUrl('cmaps/'), cMapPacked: true, standardFontDataUrl: assetUrl('standard_fonts/'), isEvalSupported: false };
}

// The warm-up's document while it is drawn.
let warmingUp: LoadingTask | null = null;

// Draws a sample page off screen, once, so that the first sheet does not pay for the renderer's
// first drawing. A document to show ends it: a document opened at start does not wait for it.
async function warmUp(pdfjs: Renderer): Promise<void> {
  const task = pdfjs.getDocument({ data: warmUpPdf(), ...openingOptions() });
  warmingUp = task;
  try {
    const page = await (await task.promise).getPage(1);
    const viewport = page.getViewport({ scale: 2 });
    const canvas = new OffscreenCanvas(viewport.width, viewport.height);
    await page.render({ canvasContext: canvas.getContext('2d') as unknown as CanvasRenderingContext2D, viewport }).promise;
  } finally {
    warmingUp = null;
    await task.destroy();
  }
}

// Starts loading the renderer and readying it, so that a document being opened does not wait for
// it: as soon as the window is ready, and again when a document is opened should that load have
// failed.
export function prepareRenderer(): void {
  loadRenderer().catch(() => undefined);
}

// Opens an output, with its folded booklet when it is one, or one face of it made alone; answers
// the output's sheet count.
export async function loadPreview(source: PreviewSource, fold: FoldedBook | null, face?: Omit<SheetAlone, 'lease'>): Promise<number> {
  const pdfjs = await loadRenderer();
  void warmingUp?.destroy().catch(() => undefined);
  const reading = new ReadFailure();
  const task = pdfjs.getDocument({ ...(await sourceParameters(pdfjs.PDFDataRangeTransport, source, reading.failed)), ...openingOptions() });
  let opened: RendererDocument;
  try {
    opened = await reading.unlessFailed(task.promise);
  } catch (error) {
    void task.destroy().catch(() => undefined);
    throw error;
  }
  const previous = previewDocument;
  previewDocument = opened;
  previewReading = reading;
  void previous?.destroy().catch(() => undefined);
  if (face) return showAlone(face, fold);
  alone = null;
  // The sheet or the pages being viewed survive a new output, clamped to its count.
  const pageShown = folded ? spreadPages(folded.book.spreads[folded.spread])[0] : null;
  book = fold?.faces.length === opened.numPages ? fold : null;
  sheet = Math.min(sheet, opened.numPages) || 1;
  folded = foldedChosen && book ? { book, spread: pageShown === null ? spreadOfFace(book, sheet) : spreadHolding(book, Math.min(pageShown, book.pages)) } : null;
  return opened.numPages;
}

// The face is shown alone until the whole output comes; the folded view waits for it, while the
// side of the face is named as soon as the face shows. A move made while the face was being made
// stays: the face then asked for follows.
function showAlone(face: Omit<SheetAlone, 'lease'>, fold: FoldedBook | null): number {
  alone = { sheets: face.sheets, page: face.page, book: fold?.faces.length === face.sheets ? fold : null };
  book = null;
  folded = null;
  sheet = Math.min(sheet, face.sheets) || 1;
  return face.sheets;
}

export function sheetCount(): number {
  return alone?.sheets ?? previewDocument?.numPages ?? 0;
}

export function isFoldedChosen(): boolean {
  return foldedChosen;
}

export function currentSheet(): number {
  return sheet;
}

function clamp(value: number, lowest: number, highest: number): number {
  return Math.min(Math.max(value, lowest), highest);
}

// Moves by sheet faces, or by spreads in the folded view.
export function moveSheet(delta: number): number {
  if (folded) folded.spread = clamp(folded.spread + delta, 0, folded.book.spreads.length - 1);
  else if (previewDocument) sheet = clamp(sheet + delta, 1, sheetCount());
  return sheet;
}

// The folded view stays chosen across outputs; it shows while the output is a folded booklet.
// Leaving it returns to the face that holds the spread shown.
export function toggleFolded(): void {
  foldedChosen = !foldedChosen;
  if (folded) sheet = faceOfSpread(folded.book, folded.spread);
  folded = foldedChosen && book ? { book, spread: spreadOfFace(book, sheet) } : null;
}

interface Size {
  width: number;
  height: number;
}

function fittedScale(size: Size, stage: HTMLElement): number {
  const width = Math.max(MIN_AREA_PX, stage.clientWidth - 2 * INSET_PX);
  const height = Math.max(MIN_AREA_PX, stage.clientHeight - 2 * INSET_PX);
  return Math.min(width / size.width, height / size.height);
}

// Sizes the canvas to `size` device pixels, shown at the display's pixel density, and paints it paper white.
function paperContext(canvas: HTMLCanvasElement, size: Size, ratio: number): CanvasRenderingContext2D {
  canvas.width = Math.floor(size.width);
  canvas.height = Math.floor(size.height);
  canvas.style.width = `${Math.floor(size.width / ratio)}px`;
  canvas.style.height = `${Math.floor(size.height / ratio)}px`;
  const context = canvas.getContext('2d', { alpha: false });
  if (!context) throw new Error('the preview canvas has no 2-D drawing context');
  context.fillStyle = PAPER;
  context.fillRect(0, 0, canvas.width, canvas.height);
  return context;
}

// One request to draw: what it draws with, and its number; a newer request supersedes it.
interface DrawRequest {
  pdfjs: Renderer;
  reading: ReadFailure;
  number: number;
}

function superseded(request: DrawRequest): boolean {
  return renderCounter !== request.number;
}

// One render at a time: a newer request cancels it. Answers whether it drew to the end.
async function paint(request: DrawRequest, page: RendererPage, canvasContext: CanvasRenderingContext2D, viewport: Viewport): Promise<boolean> {
  const task = page.render({ canvasContext, viewport });
  renderTask = task;
  try {
    await request.reading.unlessFailed(task.promise);
    return true;
  } catch (error) {
    if (!(error instanceof request.pdfjs.RenderingCancelledException)) throw error;
    return false;
  } finally {
    if (!superseded(request)) renderTask = null;
  }
}

// The faces of a spread are drawn off screen first; the spread then replaces the canvas at once.
async function paintSpread(request: DrawRequest, document: RendererDocument, view: FoldedView, canvas: HTMLCanvasElement, stage: HTMLElement): Promise<void> {
  const spread = view.book.spreads[view.spread];
  const faceNumbers = [...new Set(spreadSides(spread).map((side) => side.face))];
  const pages = await request.reading.unlessFailed(Promise.all(faceNumbers.map((face) => document.getPage(face + 1))));
  const ratio = window.devicePixelRatio || 1;
  const face = pages[0].getViewport({ scale: 1 });
  const scale = fittedScale(spreadSize(view.book, spread, face.width, face.height), stage) * ratio;
  const faces = new Map<number, HTMLCanvasElement>();
  for (const [index, page] of pages.entries()) {
    if (superseded(request)) return;
    const viewport = page.getViewport({ scale });
    const faceCanvas = window.document.createElement('canvas');
    if (!(await paint(request, page, paperContext(faceCanvas, viewport, 1), viewport))) return;
    faces.set(faceNumbers[index], faceCanvas);
  }
  if (superseded(request)) return;
  const drawn = faces.get(faceNumbers[0]) as HTMLCanvasElement;
  drawSpread(paperContext(canvas, spreadSize(view.book, spread, drawn.width, drawn.height), ratio), view.book, spread, faces);
}

// Renders can overlap (navigation, resizing, regeneration): each request cancels the running one,
// a request overtaken while fetching its pages draws nothing, and only the newest forgets the task.
export async function renderSheet(canvas: HTMLCanvasElement, stage: HTMLElement): Promise<void> {
  if (!previewDocument) return;
  const number = ++renderCounter;
  renderTask?.cancel();
  renderTask = null;
  const request = { pdfjs: await loadRenderer(), reading: previewReading, number };
  if (folded) {
    await paintSpread(request, previewDocument, folded, canvas, stage);
    return;
  }
  const page = await request.reading.unlessFailed(previewDocument.getPage(alone?.page ?? sheet));
  if (superseded(request)) return;
  const ratio = window.devicePixelRatio || 1;
  const viewport = page.getViewport({ scale: fittedScale(page.getViewport({ scale: 1 }), stage) * ratio });
  // Drawn off screen first, the sheet then replaces the one shown at once: no blank sheet between.
  const drawn = window.document.createElement('canvas');
  if (!(await paint(request, page, paperContext(drawn, viewport, 1), viewport)) || superseded(request)) return;
  paperContext(canvas, viewport, ratio).drawImage(drawn, 0, 0);
}

// The folded booklet whose faces' sides are named under the sheet shown; none in the folded view.
function sidesBook(): FoldedBook | null {
  if (folded) return null;
  return alone ? alone.book : book;
}

export async function showCurrentSheet(): Promise<void> {
  const label = folded ? spreadLabel(folded.book, folded.book.spreads[folded.spread]) : `Sheet ${currentSheet()} of ${sheetCount()}`;
  ui.sheetLabel.textContent = label;
  ui.previewCanvas.setAttribute('aria-label', label);
  const sides = sidesBook();
  ui.sheetSide.hidden = sides === null;
  ui.sheetSide.textContent = sides ? sideLabel(sides, sheet) : '';
  ui.foldedButton.setAttribute('aria-pressed', String(foldedChosen));
  await renderSheet(ui.previewCanvas, ui.stage);
}
