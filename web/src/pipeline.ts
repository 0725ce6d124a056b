// The open document and its output: opening what the host hands over, turning `Settings` into
// engine calls, running regenerations one at a time, and keeping the status bar, the action
// buttons and the preview up to date. The document, the output and the output the preview shows
// are leases: each user releases its own, and the host forgets a document when the last is gone.
import { ui } from './elements';
import type { DocumentChoice, EngineDocument, EngineHost } from './host';
import type { Lease } from './lease';
import { engineSteps, type EngineStep } from './options';
import type { PreviewSource } from './outputReading';
import { singleFlight, type SingleFlight, type Timers } from './scheduler';
import { currentSettings } from './settings';
import { reportFailure, setStatus } from './status';
import { addRecent } from './storage';

// The sheet preview as the pipeline drives it.
export interface SheetPreview {
  // Opens an output and answers its sheet count; the previous one is shown until this succeeds.
  load(source: PreviewSource): Promise<number>;
  showCurrentSheet(): Promise<void>;
}

const REGENERATION_DELAY_MS = 200;
const OPEN_FAILED = "Couldn't open that PDF";

export function pagesText(pages: number): string {
  return `${pages} pages`;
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

export class DocumentPipeline {
  private name: string | null = null;
  private source: Lease<EngineDocument> | null = null;
  private output: Lease<EngineDocument> | null = null;
  // The output the preview reads from, which may still be the one before `output`.
  private previewed: Lease<EngineDocument> | null = null;
  private readonly regeneration: SingleFlight;

  constructor(
    private readonly host: EngineHost,
    private readonly preview: SheetPreview,
    timers?: Timers,
  ) {
    this.regeneration = singleFlight(() => this.generate(), () => this.source !== null, REGENERATION_DELAY_MS, timers);
  }

  // The open document's name; null while none is open.
  get documentName(): string | null {
    return this.name;
  }

  get hasOutput(): boolean {
    return this.output !== null;
  }

  // A lease of its own on the current output, for a user that needs it beyond this moment.
  holdOutput(): Lease<EngineDocument> | null {
    return this.output?.share() ?? null;
  }

  scheduleRegeneration(): void {
    this.regeneration.schedule();
  }

  regenerate(): Promise<void> {
    return this.regeneration.run();
  }

  // Reads and counts the chosen document; when that fails, the open document stays as it was.
  async open(choice: DocumentChoice): Promise<void> {
    try {
      const source = await choice.load();
      this.makeCurrent(choice.name, source);
      ui.statusFile.textContent = `${choice.name} — ${pagesText(source.value.pages)}`;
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
    this.output?.release();
    this.name = name;
    this.source = source;
    this.output = null;
  }

  // One generation. A failure keeps the previous output; the result is stored even when the
  // document or the settings changed meanwhile, since the follow-up replaces it.
  private async generate(): Promise<void> {
    const source = (this.source as Lease<EngineDocument>).share();
    this.host.setProgress('indeterminate');
    try {
      const output = await imposeDocument(this.host, source.value, engineSteps(currentSettings()));
      this.output?.release();
      this.output = output;
      const sheets = await this.showInPreview(output);
      ui.dropHint.hidden = true;
      ui.preview.hidden = false;
      await this.preview.showCurrentSheet();
      setStatus(sheetFacesText(source.value.pages, sheets));
    } catch (error) {
      reportFailure('Imposition failed', error);
    } finally {
      this.host.setProgress('none');
      this.updateActionButtons();
      source.release();
    }
  }

  // The preview holds the output it reads from until it reads from another.
  private async showInPreview(output: Lease<EngineDocument>): Promise<number> {
    const shown = output.share();
    let sheets: number;
    try {
      sheets = await this.preview.load(shown.value.previewSource());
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
