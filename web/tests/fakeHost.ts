// A host that keeps named documents and records their lifetimes: every use of a document the
// host has already freed is a violation, and a plan, an imposition or a save can be held open by
// the test.
import type { PreviewSource } from '../src/documentReading';
import type { FacePlan } from '../src/facePlan';
import type { FoldedBook } from '../src/folding';
import type { DocumentChoice, EngineDocument, EngineHost, PrintRoute } from '../src/host';
import { Lease } from '../src/lease';
import type { EngineStep } from '../src/options';
import type { SheetPreview } from '../src/pipeline';
import type { PlannedFaces } from '../src/plannedFaces';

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

// A door that work waits at while the test keeps it shut; each opening is written in the host's
// log as "<name> let through".
class Gate {
  private door: Promise<void> = Promise.resolve();
  private arrival: Promise<void> = Promise.resolve();
  private arrive: () => void = () => undefined;

  constructor(
    private readonly name: string,
    private readonly log: string[],
  ) {}

  passed(): Promise<void> {
    this.arrive();
    return this.door;
  }

  // Resolves once work waits at the door shut last.
  reached(): Promise<void> {
    return this.arrival;
  }

  // Shuts the door; the returned function opens it again.
  shut(): () => void {
    let open: () => void = () => undefined;
    this.door = new Promise<void>((resolve) => {
      open = resolve;
    });
    this.arrival = new Promise<void>((resolve) => {
      this.arrive = resolve;
    });
    return () => {
      this.log.push(`${this.name} let through`);
      open();
    };
  }
}

export class FakeHost implements EngineHost {
  readonly opensPaths = true;
  readonly documents = new Map<string, NamedDocument>();
  readonly violations: string[] = [];
  readonly saved: string[] = [];
  readonly printed: string[] = [];
  // What was saved and printed, as "saved …" and "printed …", and the doors' openings, in order:
  // what happened before a door was opened shows after all the work is done.
  readonly log: string[] = [];
  failing: string | null = null;
  // False for a host without a print dialog, which then saves what it was asked to print.
  canPrint = true;
  // Where a printed output goes when the host prints.
  printRoute: PrintRoute = 'dialog';
  // The option records of the duplex test sheets made.
  readonly testSheets: Record<string, unknown>[] = [];
  // The plans asked for, as "layout+layout(document) [sheets]", and the options of each.
  readonly plans: string[] = [];
  readonly planOptions: EngineStep['options'][][] = [];
  // The faces of every plan's whole output.
  sheets = 2;
  // The most plans under way at once.
  mostPlanning = 0;
  private planning = 0;
  private outputs = 0;

  // Plans, impositions and saves wait while these are shut.
  readonly planned = new Gate('plans', this.log);
  readonly imposing = new Gate('impositions', this.log);
  readonly saving = new Gate('saves', this.log);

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

  // Faces of 792 × 612 points without items; a step whose layout is `failing` fails. The source is
  // read again once the plan is let through: one freed while the plan was held is a violation.
  async plan(source: EngineDocument, steps: readonly EngineStep[], sheets?: readonly number[]): Promise<FacePlan> {
    const input = this.use(source, 'plan');
    this.plans.push(`${steps.map((step) => step.layout).join('+')}(${input.name}) [${sheets?.join(' ') ?? 'all'}]`);
    this.planOptions.push(steps.map((step) => step.options));
    this.mostPlanning = Math.max(this.mostPlanning, ++this.planning);
    try {
      await this.planned.passed();
      this.use(source, 'plan');
      const failing = steps.find((step) => step.layout === this.failing);
      if (failing) throw new Error(`${failing.layout} failed`);
      const numbers = sheets ?? Array.from({ length: this.sheets }, (_, index) => index + 1);
      const faces = numbers.map((sheet) => ({ sheet: Math.min(Math.max(sheet, 1), this.sheets), width: 792, height: 612, items: [] }));
      return { sheets: this.sheets, unchanged: false, faces };
    } finally {
      this.planning--;
    }
  }

  async impose(source: EngineDocument, step: EngineStep): Promise<Lease<EngineDocument>> {
    const input = this.use(source, `impose ${step.layout}`);
    await this.imposing.passed();
    this.use(source, `impose ${step.layout}`);
    if (this.failing !== null && step.layout === this.failing) throw new Error(`${step.layout} failed`);
    return this.keep(`${step.layout}#${++this.outputs}(${input.name})`, 0);
  }

  async saveOutput(output: EngineDocument, fileName: string): Promise<string | null> {
    await this.saving.passed();
    this.saved.push(`${this.use(output, 'save').name} as ${fileName}`);
    this.log.push(`saved ${this.saved.at(-1)}`);
    return fileName;
  }

  async printOutput(output: EngineDocument, fileName: string): Promise<PrintRoute | null> {
    if (!this.canPrint) return null;
    this.printed.push(`${this.use(output, 'print').name} as ${fileName}`);
    this.log.push(`printed ${this.printed.at(-1)}`);
    return this.printRoute;
  }

  async duplexTestSheet(options: Record<string, unknown>): Promise<Lease<EngineDocument>> {
    await this.imposing.passed();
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

  // A document that cannot be read.
  unreadable(path: string): DocumentChoice {
    return { name: path, path: null, load: async () => Promise.reject(new Error('not a PDF')) };
  }

  private keep(name: string, pages: number): Lease<EngineDocument> {
    const document = new NamedDocument(name, pages);
    this.documents.set(name, document);
    return Lease.of<EngineDocument>(document, () => document.freed++);
  }
}

// A preview that reads from the document it shows whenever asked, and can be made to fail.
export class FakePreview implements SheetPreview {
  // What it showed, in order: the document and the sheet count of each plan.
  readonly shows: string[] = [];
  // The folded booklet of the faces shown.
  book: FoldedBook | null = null;
  failing = false;
  sheet = 1;
  // How often it was asked to get ready for a document.
  prepared = 0;
  private opened: Lease<EngineDocument> | null = null;
  private faces: PlannedFaces | null = null;

  constructor(private readonly host: FakeHost) {}

  prepare(): void {
    this.prepared++;
  }

  openDocument(source: Lease<EngineDocument>): void {
    this.opened?.release();
    this.opened = source;
  }

  wantedSheets(): number[] {
    return [this.sheet];
  }

  async showFaces(faces: PlannedFaces, book: FoldedBook | null): Promise<void> {
    if (this.failing) {
      faces.release();
      throw new Error('the output could not be read');
    }
    this.faces?.release();
    this.faces = faces;
    this.book = book;
    this.shows.push(`${(faces.document as NamedDocument).name} ${faces.sheets}`);
    this.read();
  }

  async showCurrentSheet(): Promise<void> {
    this.read();
  }

  // The renderer reads parts of the document shown at any time.
  read(): void {
    if (this.faces) this.host.use(this.faces.document, 'preview');
  }
}
