// The open document and its output: opening what the host hands over, turning `Settings` into
// engine calls, running regenerations one at a time, and keeping the status bar, the action
// buttons and the preview up to date. The document, the output and the output the preview shows
// are leases: each user releases its own, and the host forgets a document when the last is gone.
import { ui } from './elements';
import { foldedBook, foldHint, type FoldedBook } from './folding';
import type { DocumentChoice, EngineDocument, EngineHost, SheetAlone } from './host';
import type { Lease } from './lease';
import { outputFileName } from './names';
import { engineSteps, type EngineStep } from './options';
import type { PreviewSource } from './outputReading';
import { singleFlight, type SingleFlight, type Timers } from './scheduler';
import { currentSettings, type Settings } from './settings';
import { reportFailure, setStatus } from './status';
import { addRecent } from './storage';
import { IMPOSING_TEXT, openingText, WorkIndicator, type Work } from './workIndicator';

// The sheet preview as the pipeline drives it.
export interface SheetPreview {
  // Opens an output, with its folded booklet when it is one, or one face of an output made alone,
  // and answers the output's sheet count; the previous one is shown until this succeeds.
  load(source: PreviewSource, book: FoldedBook | null, face?: Omit<SheetAlone, 'lease'>): Promise<number>;
  showCurrentSheet(): Promise<void>;
  // Gets ready to open an output soon, while the document it comes from is being read.
  prepare(): void;
  // The sheet face being viewed, counted from 1.
  currentSheet(): number;
  // Whether the folded view is chosen; it shows whole outputs only.
  isFoldedChosen(): boolean;
}

// While the whole output is being made after one of its faces was shown alone: what another face
// is made from, the folded booklet that names the faces' sides, and the face shown.
interface Facing {
  input: Lease<EngineDocument>;
  step: EngineStep;
  book: FoldedBook | null;
  sheet: number;
}

// An output with what it was made from: the file name that describes it and the settings.
export interface MadeOutput {
  lease: Lease<EngineDocument>;
  fileName: string;
  settings: Readonly<Settings>;
}

const REGENERATION_DELAY_MS = 200;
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

// What the last of `steps` imposes: the source itself, or the output of the steps before it.
async function lastStepInput(host: EngineHost, source: Lease<EngineDocument>, steps: readonly EngineStep[]): Promise<Lease<EngineDocument>> {
  return steps.length > 1 ? imposeDocument(host, source.value, steps.slice(0, -1)) : source.share();
}

// The hint under Signatures when the booklet's fold would be too thick.
function showFoldHint(hint: string | null): void {
  ui.foldHint.textContent = hint ?? '';
  ui.foldHint.hidden = hint === null;
}

export class DocumentPipeline {
  private name: string | null = null;
  private source: Lease<EngineDocument> | null = null;
  private output: MadeOutput | null = null;
  // The output the preview reads from, which may still be the one before `output`.
  private previewed: Lease<EngineDocument> | null = null;
  private facing: Facing | null = null;
  // Counts regenerations: the whole output made behind a shown face is kept only while its
  // regeneration is the latest.
  private generations = 0;
  // The whole output of the latest regeneration while it is made behind its shown face, and what
  // stops it once a newer regeneration or document takes over.
  private building: Promise<void> | null = null;
  private stopBuilding: AbortController | null = null;
  // Faces asked for by paging, one after the other.
  private paging: Promise<void> = Promise.resolve();
  // Why the latest imposition failed; null after a success and for a new document.
  private failure: { reason: unknown } | null = null;
  private readonly openings = new Set<Promise<void>>();
  private readonly regeneration: SingleFlight;
  private readonly work: WorkIndicator;

  constructor(
    private readonly host: EngineHost,
    private readonly preview: SheetPreview,
    timers?: Timers,
  ) {
    this.regeneration = singleFlight(() => this.generate(), () => this.source !== null, REGENERATION_DELAY_MS, timers);
    this.work = new WorkIndicator(timers);
  }

  // The open document's name; null while none is open.
  get documentName(): string | null {
    return this.name;
  }

  get hasOutput(): boolean {
    return this.output !== null;
  }

  // Whether the stage shows a sheet: an output, or a face made alone before its output exists.
  get showsSheet(): boolean {
    return this.previewed !== null;
  }

  // A lease of its own on the current output, for a user that needs it beyond this moment.
  holdOutput(): MadeOutput | null {
    return this.output === null ? null : { ...this.output, lease: this.output.lease.share() };
  }

  get latestFailure(): { reason: unknown } | null {
    return this.failure;
  }

  // Resolves once no document is being opened and no regeneration is asked for or under way,
  // including the whole output of the latest: the output and the failure then match the document
  // and the settings on screen.
  async settled(): Promise<void> {
    while (this.openings.size > 0 || !this.regeneration.isIdle() || this.building !== null) {
      await Promise.all([...this.openings, this.regeneration.idle(), this.building]);
    }
  }

  scheduleRegeneration(): void {
    this.regeneration.schedule();
  }

  regenerate(): Promise<void> {
    return this.regeneration.run();
  }

  // Shows the sheet being viewed; until the whole output is made, that face is made alone.
  async showCurrentSheet(): Promise<void> {
    const wanted = this.paging.then(() => this.showFaceWanted());
    this.paging = wanted.catch(() => undefined);
    await wanted;
    await this.preview.showCurrentSheet();
  }

  // Reads and counts the chosen document, then makes its output; when reading fails, the open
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

  // Leases end with the state that held them. A generation under way keeps its own lease on the
  // previous source until it ends; a whole output made behind a face of the previous source is
  // dropped.
  private makeCurrent(name: string, source: Lease<EngineDocument>): void {
    this.supersede();
    this.source?.release();
    this.output?.lease.release();
    this.name = name;
    this.source = source;
    this.output = null;
    this.failure = null;
  }

  // A newer regeneration or document takes over: the whole output still being made for the one
  // before is stopped, and dropped if it comes all the same.
  private supersede(): number {
    this.stopBuilding?.abort();
    this.stopBuilding = null;
    this.building = null;
    return ++this.generations;
  }

  // One generation: where the host makes the face being viewed alone, that face, then the whole
  // output behind it; otherwise the whole output. A failure keeps the previous output. A newer
  // generation or document takes over at once: what this one still makes is dropped when it comes.
  private async generate(): Promise<void> {
    const generation = this.supersede();
    const source = (this.source as Lease<EngineDocument>).share();
    const work = this.work.begin(IMPOSING_TEXT);
    this.host.setProgress('indeterminate');
    showFoldHint(foldHint(currentSettings(), source.value.pages));
    try {
      await this.makeAndShow(source, work, () => this.generations === generation);
    } catch (error) {
      reportFailure('Imposition failed', error);
    } finally {
      work.end();
      this.endGeneration();
      source.release();
    }
  }

  private endGeneration(): void {
    if (this.building !== null) return;
    this.host.setProgress('none');
    this.updateActionButtons();
  }

  private async makeAndShow(source: Lease<EngineDocument>, work: Work, isLatest: () => boolean): Promise<void> {
    const settings = currentSettings();
    const steps = engineSteps(settings);
    const book = foldedBook(settings, source.value.pages);
    const input = await this.keepingFailure(() => lastStepInput(this.host, source, steps));
    const made: Facing = { input, step: steps[steps.length - 1], book, sheet: 0 };
    if (!this.host.imposeSheet || (book !== null && this.preview.isFoldedChosen())) {
      await this.makeWhole(made, settings, source.value.pages, isLatest);
      return;
    }
    try {
      await this.showFirstFace(made, source.value.pages);
    } catch (error) {
      input.release();
      throw error;
    }
    work.end();
    this.buildBehind(made, settings, source.value.pages, isLatest);
  }

  // Makes the whole output behind the face shown; Export and Print wait for it.
  private buildBehind(made: Facing, settings: Readonly<Settings>, pages: number, isLatest: () => boolean): void {
    const stop = new AbortController();
    const building = this.makeWhole(made, settings, pages, isLatest, stop.signal)
      .catch((error: unknown) => {
        if (isLatest()) reportFailure('Imposition failed', error);
      })
      .finally(() => {
        if (this.building !== building) return;
        this.building = null;
        this.stopBuilding = null;
        this.endGeneration();
      });
    this.building = building;
    this.stopBuilding = stop;
  }

  // Makes, keeps and shows the whole output; one that a newer generation took over from is
  // released unseen. Ends the lease on its input.
  private async makeWhole(made: Facing, settings: Readonly<Settings>, pages: number, isLatest: () => boolean, stop?: AbortSignal): Promise<void> {
    try {
      const output = await this.keepOutput(settings, () => this.host.impose(made.input.value, made.step, stop), isLatest);
      if (output === null) return;
      await this.endFacing();
      if (!isLatest()) return;
      await this.show(output.lease, made.book, pages);
    } finally {
      if (isLatest()) this.facing = null;
      made.input.release();
    }
  }

  // Shows the face being viewed, made alone, with the whole output's sheet count.
  private async showFirstFace(facing: Facing, pages: number): Promise<void> {
    await this.endFacing();
    const sheets = await this.showFace(facing, facing.input.value, this.preview.currentSheet());
    this.facing = facing;
    setStatus(sheetFacesText(pages, sheets));
  }

  // Faces asked for by paging are not shown once the whole output is on its way to the preview.
  private async endFacing(): Promise<void> {
    this.facing = null;
    await this.paging;
  }

  // A face asked for by paging holds its input of its own: the generation may end meanwhile.
  private async showFaceWanted(): Promise<void> {
    const facing = this.facing;
    const sheet = this.preview.currentSheet();
    if (facing === null || facing.sheet === sheet) return;
    const input = facing.input.share();
    try {
      await this.showFace(facing, input.value, sheet);
    } finally {
      input.release();
    }
  }

  // The preview holds the face; the face's own lease ends here.
  private async showFace(facing: Facing, input: EngineDocument, sheet: number): Promise<number> {
    const imposeSheet = this.host.imposeSheet as NonNullable<EngineHost['imposeSheet']>;
    const face = await this.keepingFailure(() => imposeSheet.call(this.host, input, facing.step, sheet));
    try {
      const sheets = await this.showInPreview(face.lease, facing.book, face);
      facing.sheet = face.sheet;
      await this.showStage();
      return sheets;
    } finally {
      face.lease.release();
    }
  }

  private async show(output: Lease<EngineDocument>, book: FoldedBook | null, pages: number): Promise<void> {
    const sheets = await this.showInPreview(output, book);
    await this.showStage();
    setStatus(sheetFacesText(pages, sheets));
  }

  private async showStage(): Promise<void> {
    ui.dropHint.hidden = true;
    ui.preview.hidden = false;
    await this.preview.showCurrentSheet();
  }

  // Keeps why the engine failed, unless a newer generation took over.
  private async keepingFailure<T>(engineWork: () => Promise<T>, isLatest: () => boolean = () => true): Promise<T> {
    try {
      return await engineWork();
    } catch (error) {
      if (isLatest()) this.failure = { reason: error };
      throw error;
    }
  }

  // Makes and keeps the output of `settings`, or keeps why it failed; null when a newer
  // generation took over meanwhile, whose output this one is not.
  private async keepOutput(settings: Readonly<Settings>, impose: () => Promise<Lease<EngineDocument>>, isLatest: () => boolean): Promise<MadeOutput | null> {
    const fileName = outputFileName(this.name, settings);
    const lease = await this.keepingFailure(impose, isLatest);
    if (!isLatest()) {
      lease.release();
      return null;
    }
    this.output?.lease.release();
    this.output = { lease, fileName, settings };
    this.failure = null;
    return this.output;
  }

  // The preview holds the output it reads from until it reads from another.
  private async showInPreview(output: Lease<EngineDocument>, book: FoldedBook | null, face?: SheetAlone): Promise<number> {
    const shown = output.share();
    let sheets: number;
    try {
      sheets = await this.preview.load(shown.value.previewSource(), book, face && { sheets: face.sheets, sheet: face.sheet, page: face.page });
    } catch (error) {
      shown.release();
      throw error;
    }
    this.previewed?.release();
    this.previewed = shown;
    return sheets;
  }

  private updateActionButtons(): void {
    const disabled = this.output === null;
    ui.exportButton.disabled = disabled;
    ui.printButton.disabled = disabled;
  }
}
