// The open document and its output: opening what the host hands over, turning `Settings` into
// engine calls, running regenerations one at a time, and keeping the status bar, the action
// buttons and the preview up to date. The document, the output and the output the preview shows
// are leases: each user releases its own, and the host forgets a document when the last is gone.
import { ui } from './elements';
import { foldedBook, foldHint, type FoldedBook } from './folding';
import type { DocumentChoice, EngineDocument, EngineHost } from './host';
import type { Lease } from './lease';
import { outputFileName } from './names';
import { engineSteps, type EngineStep } from './options';
import type { PreviewSource } from './outputReading';
import { singleFlight, type SingleFlight, type Timers } from './scheduler';
import { currentSettings, type Settings } from './settings';
import { reportFailure, setStatus } from './status';
import { addRecent } from './storage';
import { IMPOSING_TEXT, openingText, WorkIndicator } from './workIndicator';

// The sheet preview as the pipeline drives it.
export interface SheetPreview {
  // Opens an output, with its folded booklet when it is one, and answers its sheet count; the
  // previous one is shown until this succeeds.
  load(source: PreviewSource, book: FoldedBook | null): Promise<number>;
  showCurrentSheet(): Promise<void>;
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

  // A lease of its own on the current output, for a user that needs it beyond this moment.
  holdOutput(): MadeOutput | null {
    return this.output === null ? null : { ...this.output, lease: this.output.lease.share() };
  }

  get latestFailure(): { reason: unknown } | null {
    return this.failure;
  }

  // Resolves once no document is being opened and no regeneration is asked for or under way:
  // the output and the failure then match the document and the settings on screen.
  async settled(): Promise<void> {
    while (this.openings.size > 0 || !this.regeneration.isIdle()) {
      await Promise.all([...this.openings, this.regeneration.idle()]);
    }
  }

  scheduleRegeneration(): void {
    this.regeneration.schedule();
  }

  regenerate(): Promise<void> {
    return this.regeneration.run();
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
  // previous source until it ends.
  private makeCurrent(name: string, source: Lease<EngineDocument>): void {
    this.source?.release();
    this.output?.lease.release();
    this.name = name;
    this.source = source;
    this.output = null;
    this.failure = null;
  }

  // One generation. A failure keeps the previous output; the result is stored even when the
  // document or the settings changed meanwhile, since the follow-up replaces it.
  private async generate(): Promise<void> {
    const source = (this.source as Lease<EngineDocument>).share();
    const work = this.work.begin(IMPOSING_TEXT);
    this.host.setProgress('indeterminate');
    showFoldHint(foldHint(currentSettings(), source.value.pages));
    try {
      const output = await this.imposeWithCurrentSettings(source.value);
      const sheets = await this.showInPreview(output.lease, foldedBook(output.settings, source.value.pages));
      ui.dropHint.hidden = true;
      ui.preview.hidden = false;
      await this.preview.showCurrentSheet();
      setStatus(sheetFacesText(source.value.pages, sheets));
    } catch (error) {
      reportFailure('Imposition failed', error);
    } finally {
      work.end();
      this.host.setProgress('none');
      this.updateActionButtons();
      source.release();
    }
  }

  // Makes and keeps the output of the settings of this moment, or keeps why it failed.
  private async imposeWithCurrentSettings(source: EngineDocument): Promise<MadeOutput> {
    const settings = currentSettings();
    const fileName = outputFileName(this.name, settings);
    let lease: Lease<EngineDocument>;
    try {
      lease = await imposeDocument(this.host, source, engineSteps(settings));
    } catch (error) {
      this.failure = { reason: error };
      throw error;
    }
    this.output?.lease.release();
    this.output = { lease, fileName, settings };
    this.failure = null;
    return this.output;
  }

  // The preview holds the output it reads from until it reads from another.
  private async showInPreview(output: Lease<EngineDocument>, book: FoldedBook | null): Promise<number> {
    const shown = output.share();
    let sheets: number;
    try {
      sheets = await this.preview.load(shown.value.previewSource(), book);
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
