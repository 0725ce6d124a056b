// The open document and its output: opening from every source, turning `Settings` into engine
// calls, running regenerations one at a time, and keeping the status bar, the action buttons and
// the preview up to date.
import { inShell, invoke } from './bridge';
import { ui } from './elements';
import { impose, openFromBytes, openFromPath, release, type EngineDocument } from './engine';
import { firstPdfPath, hasPdfExtension, lastPathComponent } from './names';
import { engineSteps } from './options';
import type { PreviewSource } from './outputReading';
import { loadPreview, showCurrentSheet } from './preview';
import { singleFlight } from './scheduler';
import { currentSettings } from './settings';
import { reportFailure, setStatus } from './status';
import { addRecent } from './storage';

export interface CurrentDocument {
  path: string | null;
  name: string | null;
  // None while no document is open.
  source: EngineDocument | null;
  pages: number;
  output: EngineDocument | null;
  outputSheets: number;
}

const REGENERATION_DELAY_MS = 200;
const OPEN_FAILED = "Couldn't open that PDF";

const current: CurrentDocument = { path: null, name: null, source: null, pages: 0, output: null, outputSheets: 0 };
// The source a running generation works on, and the output the preview shows: the host keeps
// both until nothing uses them any more.
let generationSource: EngineDocument | null = null;
let previewedOutput: EngineDocument | null = null;

export function currentDocument(): Readonly<CurrentDocument> {
  return current;
}

export function pagesText(pages: number): string {
  return `${pages} pages`;
}

export function sheetFacesText(pages: number, sheets: number): string {
  return `${pagesText(pages)} → ${sheets} sheet ${sheets === 1 ? 'face' : 'faces'}`;
}

function setProgress(state: 'indeterminate' | 'none'): void {
  if (inShell) invoke('set_progress', { state }).catch(() => undefined);
}

export function updateActionButtons(): void {
  const disabled = current.output === null;
  ui.exportButton.disabled = disabled;
  ui.printButton.disabled = disabled;
}

function retireOutput(output: EngineDocument | null): void {
  if (output !== current.output && output !== previewedOutput) release(output);
}

function storeOutput(output: EngineDocument): void {
  const previous = current.output;
  current.output = output;
  retireOutput(previous);
}

function previewSource(output: EngineDocument): PreviewSource {
  if (output.kind === 'bytes') return { data: output.bytes.slice() };
  if (output.url === null) throw new Error('the host gave no address for the output');
  return { url: output.url, size: output.size };
}

async function previewOutput(output: EngineDocument): Promise<number> {
  const sheets = await loadPreview(previewSource(output));
  const previous = previewedOutput;
  previewedOutput = output;
  retireOutput(previous);
  return sheets;
}

// Numbering before a booklet works on the numbered copy, which is forgotten once imposed.
export async function imposeDocument(source: EngineDocument): Promise<EngineDocument> {
  let result = source;
  for (const step of engineSteps(currentSettings())) {
    const input = result;
    try {
      result = await impose(input, step);
    } finally {
      if (input !== source) release(input);
    }
  }
  return result;
}

// One generation. A failure keeps the previous output; the result is stored even when the
// document or the settings changed meanwhile, since the follow-up replaces it.
async function generate(): Promise<void> {
  const source = current.source as EngineDocument;
  generationSource = source;
  setProgress('indeterminate');
  try {
    storeOutput(await imposeDocument(source));
    current.outputSheets = await previewOutput(current.output as EngineDocument);
    ui.dropHint.hidden = true;
    ui.preview.hidden = false;
    await showCurrentSheet();
    setStatus(sheetFacesText(source.pages, current.outputSheets));
  } catch (error) {
    reportFailure('Imposition failed', error);
  } finally {
    setProgress('none');
    updateActionButtons();
    generationSource = null;
    if (source !== current.source) release(source);
  }
}

const regeneration = singleFlight(generate, () => current.source !== null, REGENERATION_DELAY_MS);

export function scheduleRegeneration(): void {
  regeneration.schedule();
}

export function regenerate(): Promise<void> {
  return regeneration.run();
}

function makeCurrent(name: string, path: string | null, source: EngineDocument): void {
  const previousSource = current.source;
  const previousOutput = current.output;
  Object.assign(current, { path, name, source, pages: source.pages, output: null });
  if (previousSource !== generationSource) release(previousSource);
  retireOutput(previousOutput);
}

// `load` reads and counts the document; when it fails, the open document stays as it was.
export async function openDocument(name: string, path: string | null, load: () => Promise<EngineDocument>): Promise<void> {
  try {
    const source = await load();
    makeCurrent(name, path, source);
    ui.statusFile.textContent = `${name} — ${pagesText(source.pages)}`;
    if (path !== null) {
      addRecent(path);
      if (inShell) invoke('add_recent_document', { path }).catch(() => undefined);
    }
  } catch (error) {
    reportFailure(OPEN_FAILED, error);
    return;
  }
  await regenerate();
}

export function openPath(path: string): Promise<void> {
  return openDocument(lastPathComponent(path), path, () => openFromPath(path));
}

function openFile(file: File): Promise<void> {
  return openDocument(file.name, null, async () => openFromBytes(new Uint8Array(await file.arrayBuffer())));
}

function chooseFileInBrowser(): void {
  const chooser = document.createElement('input');
  chooser.type = 'file';
  chooser.accept = 'application/pdf';
  chooser.addEventListener('change', () => {
    const file = chooser.files?.[0];
    if (file) void openFile(file);
  });
  chooser.click();
}

export async function openWithDialog(): Promise<void> {
  if (!inShell) {
    chooseFileInBrowser();
    return;
  }
  try {
    const path = await invoke<string | null>('open_dialog');
    if (typeof path === 'string' && path !== '') await openPath(path);
  } catch (error) {
    reportFailure(OPEN_FAILED, error);
  }
}

function firstText(payload: unknown): string | null {
  const first = Array.isArray(payload) ? payload[0] : undefined;
  return typeof first === 'string' && first !== '' ? first : null;
}

// The paths of a later start, or of this start's command line: the first one is opened.
export async function openFirstOf(paths: unknown): Promise<void> {
  const path = firstText(paths);
  if (path !== null) await openPath(path);
}

function setDropping(dropping: boolean): void {
  document.body.classList.toggle('is-dropping', dropping);
}

// The host's drag and drop: the overlay shows while the latest event was "enter" or "over".
export function handleHostDrag(payload: unknown): void {
  const event = (typeof payload === 'object' && payload !== null ? payload : {}) as { type?: unknown; paths?: unknown };
  setDropping(event.type === 'enter' || event.type === 'over');
  if (event.type !== 'drop' || !Array.isArray(event.paths)) return;
  const path = firstPdfPath(event.paths);
  if (path !== undefined) void openPath(path);
}

export function wireBrowserDrop(): void {
  window.addEventListener('dragover', (event) => {
    event.preventDefault();
    setDropping(true);
  });
  window.addEventListener('dragleave', () => setDropping(false));
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    setDropping(false);
    const file = [...(event.dataTransfer?.files ?? [])].find((candidate) => hasPdfExtension(candidate.name));
    if (file) void openFile(file);
  });
}
