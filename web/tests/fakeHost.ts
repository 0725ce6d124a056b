// A host that keeps named documents and records their lifetimes: every use of a document the
// host has already freed is a violation, and an imposition or a save can be held open by the test.
import type { FoldedBook } from '../src/folding';
import type { DocumentChoice, EngineDocument, EngineHost, SheetAlone } from '../src/host';
import { Lease } from '../src/lease';
import type { EngineStep } from '../src/options';
import type { PreviewSource } from '../src/outputReading';
import type { SheetPreview } from '../src/pipeline';

export class NamedDocument implements EngineDocument {
  freed = 0;
  constructor(
    readonly name: string,
    readonly pages: number,
    readonly mixedSizes = false,
  ) {}

  previewSource(): PreviewSource {
    return { url: this.name, size: 0 };
  }
}

// A door that work waits at while the test keeps it shut.
class Gate {
  private door: Promise<void> = Promise.resolve();

  passed(): Promise<void> {
    return this.door;
  }

  // Shuts the door; the returned function opens it again.
  shut(): () => void {
    let open: () => void = () => undefined;
    this.door = new Promise<void>((resolve) => {
      open = resolve;
    });
    return open;
  }
}

export class FakeHost implements EngineHost {
  readonly documents = new Map<string, NamedDocument>();
  readonly violations: string[] = [];
  readonly saved: string[] = [];
  readonly printed: string[] = [];
  failing: string | null = null;
  // False for a host without a print dialog, which then saves what it was asked to print.
  canPrint = true;
  // The impositions asked to stop, by layout and input.
  readonly stopped: string[] = [];
  // The option records of the duplex test sheets made.
  readonly testSheets: Record<string, unknown>[] = [];
  protected outputs = 0;

  // Impositions and saves wait while these are shut.
  readonly imposing = new Gate();
  readonly saving = new Gate();

  unfreed(): string[] {
    return [...this.documents.values()].filter((document) => document.freed === 0).map((document) => document.name);
  }

  freedTwice(): string[] {
    return [...this.documents.values()].filter((document) => document.freed > 1).map((document) => document.name);
  }

  // Checks that `document` is still kept when the host reads it.
  use(document: EngineDocument, by: string): NamedDocument {
    const named = document as NamedDocument;
    if (named.freed > 0) this.violations.push(`${by} used ${named.name} after it was freed`);
    return named;
  }

  documentAt(path: string, pages = 3): DocumentChoice {
    return { name: path, path: null, load: async () => this.keep(path, pages) };
  }

  async chooseDocument(): Promise<DocumentChoice | null> {
    return null;
  }

  async impose(source: EngineDocument, step: EngineStep, stop?: AbortSignal): Promise<Lease<EngineDocument>> {
    const input = this.use(source, `impose ${step.layout}`);
    stop?.addEventListener('abort', () => this.stopped.push(`${step.layout}(${input.name})`));
    await this.imposing.passed();
    this.use(source, `impose ${step.layout}`);
    if (this.failing !== null && step.layout === this.failing) throw new Error(`${step.layout} failed`);
    return this.keep(`${step.layout}#${++this.outputs}(${input.name})`, 0);
  }

  async saveOutput(output: EngineDocument, fileName: string): Promise<string | null> {
    await this.saving.passed();
    this.saved.push(`${this.use(output, 'save').name} as ${fileName}`);
    return fileName;
  }

  async printOutput(output: EngineDocument, fileName: string): Promise<boolean> {
    if (!this.canPrint) return false;
    this.printed.push(`${this.use(output, 'print').name} as ${fileName}`);
    return true;
  }

  async duplexTestSheet(options: Record<string, unknown>): Promise<Lease<EngineDocument>> {
    if (this.failing === 'duplex-test') throw new Error('no such paper');
    this.testSheets.push(options);
    return this.keep(`duplex-test#${this.testSheets.length}`, 0);
  }

  rememberRecent(): void {}
  setProgress(): void {}
  async notify(): Promise<void> {}
  async start(): Promise<void> {}
  offerUpdates(): void {}

  quit(): void {}

  protected keep(name: string, pages: number): Lease<EngineDocument> {
    const document = new NamedDocument(name, pages);
    this.documents.set(name, document);
    return Lease.of<EngineDocument>(document, () => document.freed++);
  }
}

// A host that makes one sheet face alone, as the desktop program does; the whole output has
// `sheets` faces.
export class FacingHost extends FakeHost {
  sheets = 4;

  async imposeSheet(source: EngineDocument, step: EngineStep, sheet: number): Promise<SheetAlone> {
    const input = this.use(source, `impose ${step.layout} face`);
    const made = Math.min(sheet, this.sheets);
    return { lease: this.keep(`${step.layout}-face${made}#${++this.outputs}(${input.name})`, 0), sheets: this.sheets, sheet: made, page: 1 };
  }
}

// A preview that reads from the output it shows whenever asked, and can be made to fail.
export class FakePreview implements SheetPreview {
  shown: string | null = null;
  // The folded booklet of the output shown.
  book: FoldedBook | null = null;
  failing = false;
  // What it opened, in order: a face made alone with its place in the whole output.
  readonly loads: string[] = [];
  sheet = 1;
  foldedChosen = false;
  // How often it was asked to get ready for an output.
  prepared = 0;

  constructor(private readonly host: FakeHost) {}

  prepare(): void {
    this.prepared++;
  }

  async load(source: PreviewSource, book: FoldedBook | null, face?: Omit<SheetAlone, 'lease'>): Promise<number> {
    if (this.failing) throw new Error('the output could not be read');
    this.shown = 'url' in source ? source.url : null;
    this.book = book;
    this.loads.push(face ? `${this.shown} as ${face.sheet} of ${face.sheets}` : `${this.shown}`);
    if (face) this.sheet = face.sheet;
    return face?.sheets ?? 2;
  }

  currentSheet(): number {
    return this.sheet;
  }

  isFoldedChosen(): boolean {
    return this.foldedChosen;
  }

  async showCurrentSheet(): Promise<void> {
    this.read();
  }

  // The renderer reads parts of the shown output at any time.
  read(): void {
    const document = this.shown === null ? undefined : this.host.documents.get(this.shown);
    if (document) this.host.use(document, 'preview');
  }
}
