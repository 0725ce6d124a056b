// The PDF renderer (PDF.js, legacy build, beside the page's script) as the preview uses it: one
// worker for the page's life, a document opened once per opened source (the fonts it keeps of the
// pages drawn bounded, keptFonts.ts), and the font that stands in for Helvetica in the faces'
// texts.
import { sourceParameters, ReadFailure, type PreviewSource, type RangeReaderFactory } from './documentReading';
import { TEXT_FONT_FAMILY } from './faceComposer';
import { KeptFonts, type CleanedDocument } from './keptFonts';
import type { RendererDocument } from './rendererDocument';

interface LoadingTask {
  promise: Promise<CleanedDocument>;
  destroy(): Promise<void>;
}

interface Renderer {
  GlobalWorkerOptions: { workerSrc: string };
  PDFWorker: new (options?: { port?: Worker }) => object;
  PDFDataRangeTransport: RangeReaderFactory;
  AnnotationMode: { DISABLE: number };
  getDocument(options: Record<string, unknown>): LoadingTask;
}

// A document opened by the renderer, and what gives up every wait on it once a part of it cannot
// be read.
export interface OpenedSource {
  renderer: Renderer;
  document: RendererDocument;
  reading: ReadFailure;
}

// The renderer's files sit beside the page's script.
function assetUrl(path: string): string {
  return new URL(`vendor/pdfjs/${path}`, import.meta.url).href;
}

// The renderer's own Helvetica-metric font, which it draws Helvetica with.
const TEXT_FONT_FILE = 'standard_fonts/LiberationSans-Regular.ttf';

let renderer: Promise<Renderer> | null = null;
// One worker for every document: starting a worker per document costs more than opening it.
let rendererWorker: object | null = null;
let textFont: Promise<void> | null = null;

// Resolves once the worker's script runs (its first message says it is ready); fails when it
// cannot start.
function workerStarted(worker: Worker): Promise<void> {
  return new Promise((resolve, reject) => {
    worker.addEventListener('message', () => resolve(), { once: true });
    worker.addEventListener('error', () => reject(new Error("the renderer's worker could not start")), { once: true });
  });
}

// Loaded on first need and kept; a failed load is forgotten so that the next need tries again.
// The worker's script, the larger, loads beside the renderer's own, not after it.
function loadRenderer(): Promise<Renderer> {
  if (!renderer) {
    const workerScript = assetUrl('pdf.worker.min.mjs');
    const worker = new Worker(workerScript, { type: 'module' });
    const script = import(/* webpackIgnore: true */ assetUrl('pdf.min.mjs')) as Promise<Renderer>;
    renderer = Promise.all([script, workerStarted(worker)]).then(([module]) => {
      module.GlobalWorkerOptions.workerSrc = workerScript;
      rendererWorker = new module.PDFWorker({ port: worker });
      return module;
    });
    renderer.catch(() => {
      worker.terminate();
      renderer = null;
    });
  }
  return renderer;
}

// The faces' texts wait for their font; a failed load is forgotten like the renderer's.
export function loadTextFont(): Promise<void> {
  if (!textFont) {
    const face = new FontFace(TEXT_FONT_FAMILY, `url(${assetUrl(TEXT_FONT_FILE)})`);
    textFont = face.load().then((loaded) => void document.fonts.add(loaded));
    textFont.catch(() => {
      textFont = null;
    });
  }
  return textFont;
}

// Starts loading the renderer and the font, so that a document being opened does not wait for
// them: as soon as the page's script starts, and again when a document is opened should a load
// have failed.
export function prepareRenderer(): void {
  loadRenderer().catch(() => undefined);
  loadTextFont().catch(() => undefined);
}

// What the renderer opens every document with: the one worker and its files beside the page.
function openingOptions(): Record<string, unknown> {
  return { worker: rendererWorker, cMapUrl: assetUrl('cmaps/'), cMapPacked: true, standardFontDataUrl: assetUrl('standard_fonts/'), isEvalSupported: false };
}

export async function openSource(source: PreviewSource): Promise<OpenedSource> {
  const pdfjs = await loadRenderer();
  const reading = new ReadFailure();
  const task = pdfjs.getDocument({ ...(await sourceParameters(pdfjs.PDFDataRangeTransport, source, reading.failed)), ...openingOptions() });
  try {
    return { renderer: pdfjs, document: new KeptFonts(await reading.unlessFailed(task.promise), () => document.fonts.size), reading };
  } catch (error) {
    void task.destroy().catch(() => undefined);
    throw error;
  }
}
