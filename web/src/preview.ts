// The sheet preview: one sheet face of the latest output at a time, drawn by the PDF renderer into
// the canvas, fitted into the stage at the display's pixel density.
import { ui } from './elements';
import { ReadFailure, sourceParameters, type PreviewSource, type RangeReaderFactory } from './outputReading';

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
let renderTask: RenderTask | null = null;
let renderCounter = 0;

// Loaded on first need and kept; a failed load is forgotten so that the next need tries again.
function loadRenderer(): Promise<Renderer> {
  if (!renderer) {
    renderer = (import(/* webpackIgnore: true */ assetUrl('pdf.min.mjs')) as Promise<Renderer>).then((module) => {
      module.GlobalWorkerOptions.workerSrc = assetUrl('pdf.worker.min.mjs');
      rendererWorker = new module.PDFWorker();
      return module;
    });
    renderer.catch(() => {
      renderer = null;
    });
  }
  return renderer;
}

export async function loadPreview(source: PreviewSource): Promise<number> {
  const pdfjs = await loadRenderer();
  const reading = new ReadFailure();
  const task = pdfjs.getDocument({
    ...(await sourceParameters(pdfjs.PDFDataRangeTransport, source, reading.failed)),
    worker: rendererWorker,
    cMapUrl: assetUrl('cmaps/'),
    cMapPacked: true,
    standardFontDataUrl: assetUrl('standard_fonts/'),
    isEvalSupported: false,
  });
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
  // The sheet being viewed survives a new output, clamped to its count.
  sheet = Math.min(sheet, opened.numPages) || 1;
  return opened.numPages;
}

export function sheetCount(): number {
  return previewDocument?.numPages ?? 0;
}

export function currentSheet(): number {
  return sheet;
}

export function moveSheet(delta: number): number {
  if (previewDocument) sheet = Math.min(Math.max(sheet + delta, 1), previewDocument.numPages);
  return sheet;
}

function fittedScale(page: RendererPage, stage: HTMLElement): number {
  const size = page.getViewport({ scale: 1 });
  const width = Math.max(MIN_AREA_PX, stage.clientWidth - 2 * INSET_PX);
  const height = Math.max(MIN_AREA_PX, stage.clientHeight - 2 * INSET_PX);
  return Math.min(width / size.width, height / size.height);
}

// Renders can overlap (navigation, resizing, regeneration): each request cancels the running one,
// a request overtaken while fetching its page draws nothing, and only the newest forgets the task.
export async function renderSheet(canvas: HTMLCanvasElement, stage: HTMLElement): Promise<void> {
  if (!previewDocument) return;
  const request = ++renderCounter;
  renderTask?.cancel();
  renderTask = null;
  const pdfjs = await loadRenderer();
  const reading = previewReading;
  const page = await reading.unlessFailed(previewDocument.getPage(sheet));
  if (renderCounter !== request) return;

  const ratio = window.devicePixelRatio || 1;
  const viewport = page.getViewport({ scale: fittedScale(page, stage) * ratio });
  canvas.width = Math.floor(viewport.width);
  canvas.height = Math.floor(viewport.height);
  canvas.style.width = `${Math.floor(viewport.width / ratio)}px`;
  canvas.style.height = `${Math.floor(viewport.height / ratio)}px`;
  const context = canvas.getContext('2d', { alpha: false });
  if (!context) throw new Error('the preview canvas has no 2-D drawing context');
  context.fillStyle = PAPER;
  context.fillRect(0, 0, canvas.width, canvas.height);

  const task = page.render({ canvasContext: context, viewport });
  renderTask = task;
  try {
    await reading.unlessFailed(task.promise);
  } catch (error) {
    if (!(error instanceof pdfjs.RenderingCancelledException)) throw error;
  } finally {
    if (renderCounter === request) renderTask = null;
  }
}

export async function showCurrentSheet(): Promise<void> {
  const label = `Sheet ${currentSheet()} of ${sheetCount()}`;
  ui.sheetLabel.textContent = label;
  ui.previewCanvas.setAttribute('aria-label', label);
  await renderSheet(ui.previewCanvas, ui.stage);
}
