// The open document and its preview: opening what the host hands over, turning `Settings` into
// face plans, one plan at a time and at once on every change, and keeping the status bar, the
// action buttons and the preview up to date; and, for Export and Print, the whole output of the
// settings on screen. The document and the outputs are leases: each user releases its own, and
// the host forgets a document when the last is gone.
import { ui } from './elements';
import { foldHint, LatestFoldedBook, type FoldedBook } from './folding';
import type { DocumentChoice, EngineDocument, EngineHost } from './host';
import type { Lease } from './lease';
import { outputFileName } from './names';
import { engineSteps, type EngineStep } from './options';
import { PlannedFaces } from './plannedFaces';
import { coalescing, type Coalescing, type Timers } from './scheduler';
import { currentSettings, type Settings } from './settings';
import { showSheetStale } from './staleSheet';
import { reportFailure, setStatus, withdrawUndo } from './status';
import { addRecent } from './storage';
import { IMPOSING_TEXT, openingText, WorkIndicator } from './workIndicator';

// The sheet preview as the pipeline drives it.
export interface SheetPreview {
  // Gets ready to draw soon, while a document is being read.
  prepare(): void;
  // Starts opening the document's pages for drawing; the preview holds the lease it is given.
  openDocument(source: Lease<EngineDocument>): void;
  // The faces to ask the engine for with a plan whose folded booklet is `book`: those shown and
  // those drawn ahead.
  wantedSheets(book: FoldedBook | null): number[];
  // Shows the faces of a plan, which the preview then holds; the faces before are shown until
  // this succeeds.
  showFaces(faces: PlannedFaces, book: FoldedBook | null): Promise<void>;
  showCurrentSheet(): Promise<void>;
}

// An output with what it was made from: the file name that describes it and the settings.
export interface MadeOutput {
  lease: Lease<EngineDocument>;
  fileName: string;
  settings: Readonly<Settings>;
}

// The document and the settings of the latest plan shown.
interface Planned {
  source: Lease<EngineDocument>;
  settings: Readonly<Settings>;
}

const OPEN_FAILED = "Couldn't open that PDF";

export function pagesText(pages: number): string {
  return `${pages} pages`;
}

// The left status field while a document is open.
export function openedDocumentText(name: string, document: EngineDocument): string {
  return `${name} — ${pagesText(document.pages)}${document.mixedSizes ? ' (mixed page sizes)' : ''}`;
}

export function sheetFacesText(pages: number, sheets: number): string {
  return `${pagesText(pages)} → ${sheets} sheet ${sheets === 1 ? 'face' : 'faces'}`;
}

// Runs `steps` one after the other, each on the output of the one before. An intermediate output
// (the numbered copy before a booklet) is released once the next step has read it.
export async function imposeDocument(host: EngineHost, source: EngineDocument, steps: readonly EngineStep[]): Promise<Lease<EngineDocument>> {
  let output: Lease<EngineDocument> | null = null;
  for (const step of steps) {
    const input: Lease<EngineDocument> | null = output;
    try {
      output = await host.impose(input?.value ?? source, step);
    } finally {
      input?.release();
    }
  }
  if (output === null) throw new Error('there is nothing to impose');
  return output;
}

// The hint under Signatures when the booklet's fold would be too thick.
function showFoldHint(hint: string | null): void {
  ui.foldHint.textContent = hint ?? '';
  ui.foldHint.hidden = hint === null;
}

export class DocumentPipeline {
  private name: string | null = null;
  private source: Lease<EngineDocument> | null = null;
  private planned: Planned | null = null;
  // Counts plans and documents: an answer is shown only while its plan is the latest.
  private generations = 0;
  // Why the latest plan failed; null after a success and for a new document.
  private failure: { reason: unknown } | null = null;
  // A failed opening is told until the next action: a plan asked for before it is shown, but
  // leaves the status alone.
  private openFailureShown = false;
  private readonly openings = new Set<Promise<void>>();
  private readonly books = new LatestFoldedBook();
  private readonly regeneration: Coalescing;
  readonly work: WorkIndicator;

  constructor(
    private readonly host: EngineHost,
    private readonly preview: SheetPreview,
    timers?: Timers,
  ) {
    this.regeneration = coalescing(() => this.generate(), () => this.source !== null);
    this.work = new WorkIndicator(timers);
  }

  // The open document's name; null while none is open.
  get documentName(): string | null {
    return this.name;
  }

  // Whether the stage shows a sheet.
  get showsSheet(): boolean {
    return this.planned !== null;
  }

  get latestFailure(): { reason: unknown } | null {
    return this.failure;
  }

  // Resolves once no document is being opened and no plan is asked for or under way: the plan
  // shown and the failure then match the document and the settings on screen.
  async settled(): Promise<void> {
    while (this.openings.size > 0 || !this.regeneration.isIdle()) {
      await Promise.all([...this.openings, this.regeneration.idle()]);
    }
  }

  // Plans the settings on screen now, or as soon as the plan under way is answered. Messages that
  // last until the next action end here.
  regenerate(): Promise<void> {
    this.openFailureShown = false;
    withdrawUndo();
    return this.regeneration.run();
  }

  showCurrentSheet(): Promise<void> {
    return this.preview.showCurrentSheet();
  }

  // Makes the whole output of the document and the settings of the latest plan shown, under the
  // work indicator; null while none is shown. The output is the caller's to release.
  async makeOutput(): Promise<MadeOutput | null> {
    if (this.planned === null) return null;
    const { settings } = this.planned;
    const source = this.planned.source.share();
    const fileName = outputFileName(this.name, settings);
    const work = this.work.begin(IMPOSING_TEXT);
    try {
      return { lease: await imposeDocument(this.host, source.value, engineSteps(settings)), fileName, settings };
    } finally {
      work.end();
      source.release();
    }
  }

  // Reads and counts the chosen document, then plans its faces; when reading fails, the open
  // document stays as it was.
  open(choice: DocumentChoice): Promise<void> {
    const opening = this.openAndGenerate(choice);
    this.openings.add(opening);
    const ended = () => void this.openings.delete(opening);
    opening.then(ended, ended);
    return opening;
  }

  private async openAndGenerate(choice: DocumentChoice): Promise<void> {
    const work = this.work.begin(openingText(choice.name));
    this.preview.prepare();
    try {
      await this.readAndGenerate(choice);
    } finally {
      work.end();
    }
  }

  private async readAndGenerate(choice: DocumentChoice): Promise<void> {
    try {
      const source = await choice.load();
      this.makeCurrent(choice.name, source);
      ui.statusFile.textContent = openedDocumentText(choice.name, source.value);
      if (choice.path !== null) {
        addRecent(choice.path);
        this.host.rememberRecent(choice.path);
      }
    } catch (error) {
      reportFailure(OPEN_FAILED, error);
      this.openFailureShown = true;
      return;
    }
    await this.regenerate();
  }

  async openWithDialog(): Promise<void> {
    let choice: DocumentChoice | null;
    try {
      choice = await this.host.chooseDocument();
    } catch (error) {
      reportFailure(OPEN_FAILED, error);
      return;
    }
    if (choice !== null) await this.open(choice);
  }

  // Leases end with the state that held them; a plan under way holds its own lease on the
  // previous document until it ends, and is shown no more.
  private makeCurrent(name: string, source: Lease<EngineDocument>): void {
    this.generations++;
    this.source?.release();
    this.planned?.source.release();
    this.name = name;
    this.source = source;
    this.planned = null;
    this.failure = null;
    this.preview.openDocument(source.share());
  }

  // One plan of the settings on screen, shown once answered unless a newer plan or document took
  // over meanwhile. A failure keeps the faces shown before.
  private async generate(): Promise<void> {
    const generation = ++this.generations;
    const isLatest = () => this.generations === generation;
    const source = (this.source as Lease<EngineDocument>).share();
    const work = this.work.begin(IMPOSING_TEXT);
    this.host.setProgress('indeterminate');
    try {
      await this.planAndShow(source, isLatest);
    } catch (error) {
      if (isLatest() && !this.openFailureShown) reportFailure('Imposition failed', error);
    } finally {
      work.end();
      this.host.setProgress('none');
      this.updateActionButtons();
      source.release();
    }
  }

  private async planAndShow(source: Lease<EngineDocument>, isLatest: () => boolean): Promise<void> {
    const settings = currentSettings();
    const steps = engineSteps(settings);
    const pages = source.value.pages;
    const book = this.books.of(settings, pages);
    showFoldHint(foldHint(settings, pages));
    const plan = await this.keepingFailure(() => this.host.plan(source.value, steps, this.preview.wantedSheets(book)), isLatest);
    if (!isLatest()) return;
    this.planned?.source.release();
    this.planned = { source: source.share(), settings };
    this.failure = null;
    showSheetStale(false);
    ui.dropHint.hidden = true;
    ui.preview.hidden = false;
    await this.preview.showFaces(new PlannedFaces(this.host, source.share(), steps, plan), book);
    if (isLatest() && !this.openFailureShown) setStatus(sheetFacesText(pages, plan.sheets));
  }

  // Keeps why the engine failed, unless a newer plan or document took over; the sheet shown is then
  // out of date.
  private async keepingFailure<T>(engineWork: () => Promise<T>, isLatest: () => boolean): Promise<T> {
    try {
      return await engineWork();
    } catch (error) {
      if (isLatest()) {
        this.failure = { reason: error };
        showSheetStale(true);
      }
      throw error;
    }
  }

  private updateActionButtons(): void {
    const disabled = this.planned === null;
    ui.exportButton.disabled = disabled;
    ui.printButton.disabled = disabled;
  }
}
